/*
 * Checks keyframe interpolation against values worked out by hand. Tests build a small channel,
 * let ComputeChannelTangents store an in and an out tangent in its keys, then read values back
 * with EvaluateChannel, so the tangents must be computed before a channel of several keys is
 * evaluated. KeyTangent is also checked directly, since it works from the neighbouring values and
 * the key's own parameters. Most expectations come from one channel whose value differences are 10
 * and 20, unequal so that swapped weights show up.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "raster/spline_channel.h"

namespace {

struct KeyPlan {
  uint16_t frame;
  float value;
};

// Keys stay in the order given, with no sorting and no check against SplineKeyCapacity.
// Value-initialising the channel leaves tension, continuity and bias at zero unless a test sets
// them.
SplineChannel MakeChannel(std::initializer_list<KeyPlan> keys) {
  SplineChannel channel{};
  for (const KeyPlan& key : keys) {
    SplineKey& k = channel.keys[channel.count++];
    k.frame = key.frame;
    k.value = key.value;
  }
  return channel;
}

SplineChannel ThreeKeys() { return MakeChannel({{0, 0}, {10, 10}, {20, 30}}); }

TEST(SplineChannel, ThreeKeyTangents) {
  SplineChannel channel = ThreeKeys();
  ComputeChannelTangents(channel);
  // The middle tangent is the mean of the differences, (10 + 20) / 2 = 15. An end takes 1.5 times
  // its difference less half the middle tangent: 15 - 7.5 = 7.5 and 30 - 7.5 = 22.5.
  const float expected[3] = {7.5f, 15.0f, 22.5f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(channel.keys[i].tangentOut, expected[i]) << "key " << i;
    EXPECT_FLOAT_EQ(channel.keys[i].tangentIn, expected[i]) << "key " << i;
  }
}

TEST(SplineChannel, ThreeKeyEvaluationHoldsOutsideTheKeys) {
  SplineChannel channel = ThreeKeys();
  ComputeChannelTangents(channel);
  const struct {
    uint16_t frame;
    float value;
  } cases[] = {{0, 0}, {5, 4.0625f}, {10, 10}, {15, 19.0625f}, {20, 30}, {25, 30}, {65535, 30}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(EvaluateChannel(channel, c.frame), c.value) << "frame " << c.frame;
}

// The middle key's parameters, and the continuity factors the way round that
// the outgoing tangent weights the next difference by (1 + c).
TEST(SplineChannel, MiddleKeyParameters) {
  const struct {
    const char* name;
    float tension, continuity, bias;
    float out, in;
  } cases[] = {
      {"continuity 0.5", 0, 0.5f, 0, 17.5f, 12.5f},
      {"continuity -0.5", 0, -0.5f, 0, 12.5f, 17.5f},
      {"bias 0.5", 0, 0, 0.5f, 12.5f, 12.5f},
      {"tension 1", 1, 0, 0, 0, 0},
      {"tension 0.5", 0.5f, 0, 0, 7.5f, 7.5f},
  };
  for (const auto& c : cases) {
    SplineChannel channel = ThreeKeys();
    channel.keys[1].tension = c.tension;
    channel.keys[1].continuity = c.continuity;
    channel.keys[1].bias = c.bias;
    EXPECT_FLOAT_EQ(KeyTangent(channel, TangentKind::Out, 1), c.out) << c.name;
    EXPECT_FLOAT_EQ(KeyTangent(channel, TangentKind::In, 1), c.in) << c.name;
  }
}

// The end keys of a longer channel lean on the neighbour's tangent, which
// follows that neighbour's own parameters; their own tension flattens them.
TEST(SplineChannel, EndKeysUseTheNeighboursTangent) {
  SplineChannel channel = ThreeKeys();
  channel.keys[1].continuity = 0.5f;  // out 17.5, in 12.5
  channel.keys[0].tension = 0.5f;
  ComputeChannelTangents(channel);
  // The first key takes half of the neighbour's out tangent (17.5 / 2 = 8.75), the last key half
  // of its in tangent (12.5 / 2 = 6.25).
  EXPECT_FLOAT_EQ(channel.keys[0].tangentOut, (15.0f - 8.75f) * 0.5f);
  EXPECT_FLOAT_EQ(channel.keys[0].tangentIn, (15.0f - 8.75f) * 0.5f);
  EXPECT_FLOAT_EQ(channel.keys[2].tangentIn, 30.0f - 6.25f);
}

TEST(SplineChannel, TwoKeysAreLinear) {
  SplineChannel channel = MakeChannel({{0, 0}, {10, 10}});
  ComputeChannelTangents(channel);
  // With both tangents equal to the value difference, the cubic reduces to a straight line.
  for (int i = 0; i < 2; ++i) {
    EXPECT_FLOAT_EQ(channel.keys[i].tangentOut, 10.0f);
    EXPECT_FLOAT_EQ(channel.keys[i].tangentIn, 10.0f);
  }
  for (uint16_t n = 0; n <= 10; ++n) EXPECT_NEAR(EvaluateChannel(channel, n), n, 1e-5) << "frame " << n;
}

TEST(SplineChannel, KeysStartingLaterHoldTheFirstValue) {
  SplineChannel channel = MakeChannel({{5, 3}, {15, 13}});
  ComputeChannelTangents(channel);
  EXPECT_FLOAT_EQ(EvaluateChannel(channel, 0), 3.0f);
  EXPECT_FLOAT_EQ(EvaluateChannel(channel, 5), 3.0f);
  EXPECT_FLOAT_EQ(EvaluateChannel(channel, 10), 8.0f);
  EXPECT_FLOAT_EQ(EvaluateChannel(channel, 16), 13.0f);
}

TEST(SplineChannel, FewKeysAndBrokenChannels) {
  SplineChannel single = MakeChannel({{7, 2.5f}});
  ComputeChannelTangents(single);
  EXPECT_EQ(single.keys[0].tangentOut, 0.0f);
  for (uint16_t n : {0, 7, 8, 1000}) EXPECT_EQ(EvaluateChannel(single, n), 2.5f);

  const SplineChannel empty{};
  EXPECT_EQ(EvaluateChannel(empty, 3), 0.0f);

  // Two keys on one frame: the later key's value, not a division by zero.
  SplineChannel same = MakeChannel({{4, 1}, {4, 9}});
  ComputeChannelTangents(same);
  EXPECT_EQ(EvaluateChannel(same, 4), 9.0f);
  EXPECT_EQ(EvaluateChannel(same, 3), 1.0f);

  // A count past the slots is read as the full 51 keys.
  SplineChannel overfull{};
  // Each value equals its index, so holding the last key gives 50.
  for (int i = 0; i < SplineKeyCapacity; ++i) overfull.keys[i] = {uint16_t(i), 0, 0, 0, 0, 0, float(i)};
  overfull.count = 255;
  ComputeChannelTangents(overfull);
  EXPECT_FLOAT_EQ(EvaluateChannel(overfull, 60000), 50.0f);
}

TEST(SplineChannel, HermiteBasis) {
  EXPECT_EQ(HermiteBlend(2, 7, 100, -100, 0), 2.0f);
  EXPECT_EQ(HermiteBlend(2, 7, 100, -100, 1), 7.0f);
  // At t = 0.5 the start tangent weighs t^3 - 2t^2 + t = 0.125 and the end tangent t^3 - t^2 =
  // -0.125.
  EXPECT_FLOAT_EQ(HermiteBlend(0, 0, 1, 0, 0.5f), 0.125f);
  EXPECT_FLOAT_EQ(HermiteBlend(0, 0, 0, 1, 0.5f), -0.125f);
}

}  // namespace
