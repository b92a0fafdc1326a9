#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "scene/quaternion.h"
#include "scene/rotation_channel.h"

namespace {

constexpr double Pi = std::numbers::pi;

Quaternion TurnAboutY(double degrees) {
  return QuatFromAngleAxis(static_cast<float>(degrees * Pi / 180), MakeVector(0, 1, 0));
}

// The turn about y that a quaternion of the form (w, 0, y, 0) stands for.
double DegreesAboutY(Quaternion q) {
  EXPECT_NEAR(q.x, 0, 1e-6);
  EXPECT_NEAR(q.z, 0, 1e-6);
  return 2 * std::atan2(double(q.y), double(q.w)) * 180 / Pi;
}

double Length(Quaternion q) { return std::sqrt(double(QuatDot(q, q))); }

RotationChannel TurnsAboutY(std::initializer_list<double> degrees, uint16_t frameStep = 10) {
  RotationChannel channel{};
  for (double d : degrees) {
    RotationKey& key = channel.keys[channel.count];
    key.frame = static_cast<uint16_t>(channel.count * frameStep);
    key.rotation = TurnAboutY(d);
    ++channel.count;
  }
  ComputeRotationControls(channel);
  return channel;
}

TEST(Quaternion, QuarterTurnAndItsSquare) {
  const Quaternion q = TurnAboutY(90);
  EXPECT_FLOAT_EQ(q.w, 0.70710677f);
  EXPECT_EQ(q.x, 0.0f);
  EXPECT_FLOAT_EQ(q.y, 0.70710677f);
  EXPECT_EQ(q.z, 0.0f);
  const Quaternion half = QuatMultiply(q, q);
  EXPECT_NEAR(half.w, 0, 1e-7);
  EXPECT_EQ(half.x, 0.0f);
  EXPECT_FLOAT_EQ(half.y, 1.0f);
  EXPECT_EQ(half.z, 0.0f);
}

TEST(Quaternion, AxisIsNotNormalised) {
  const Quaternion q = QuatFromAngleAxis(static_cast<float>(Pi), MakeVector(0, 0, 2));
  EXPECT_FLOAT_EQ(q.z, 2.0f);
}

TEST(Quaternion, ProductOrder) {
  // i j = k but j i = -k.
  const Quaternion i{0, 1, 0, 0}, j{0, 0, 1, 0};
  EXPECT_EQ(QuatMultiply(i, j).z, 1.0f);
  EXPECT_EQ(QuatMultiply(j, i).z, -1.0f);
}

TEST(Quaternion, NormalizeLeavesZeroAlone) {
  const Quaternion zero = QuatNormalize({0, 0, 0, 0});
  EXPECT_EQ(zero.w, 0.0f);
  const Quaternion q = QuatNormalize({0, 3, 0, 4});
  EXPECT_FLOAT_EQ(q.x, 0.6f);
  EXPECT_FLOAT_EQ(q.z, 0.8f);
}

// Below one radian between the ends the interpolation is normalised linear,
// so the quarter points miss 22.5 and 67.5 degrees; above it is spherical.
TEST(Quaternion, SlerpTurns) {
  const Quaternion identity{1, 0, 0, 0};
  const struct {
    double endDegrees;
    float t;
    double degrees;
    double tolerance;
  } cases[] = {
      {90, 0.5f, 45, 1e-4},   {90, 0.25f, 21.6, 0.05}, {90, 0.75f, 68.4, 0.05},
      {180, 0.25f, 45, 1e-4}, {180, 0.5f, 90, 1e-4},   {90, 0, 0, 1e-6},
      {90, 1, 90, 1e-4},      {90, -1, -57.35, 0.01},
  };
  for (const auto& c : cases) {
    const Quaternion q = QuatSlerp(identity, TurnAboutY(c.endDegrees), c.t);
    EXPECT_NEAR(DegreesAboutY(q), c.degrees, c.tolerance) << "to " << c.endDegrees << " at t " << c.t;
    EXPECT_NEAR(Length(q), 1, 1e-6);
  }
}

// q and -q lie opposite (d = -1): the angle is taken as pi and the result has
// length 1, except where the weighted sum vanishes.
TEST(Quaternion, SlerpBetweenOpposites) {
  const Quaternion q = TurnAboutY(40);
  const Quaternion minus{-q.w, -q.x, -q.y, -q.z};
  for (float t : {0.0f, 0.1f, 0.3f, 0.7f, 1.0f}) EXPECT_NEAR(Length(QuatSlerp(q, minus, t)), 1, 1e-6) << t;
  const Quaternion middle = QuatSlerp(q, minus, 0.5f);
  EXPECT_EQ(middle.w, 0.0f);
  EXPECT_EQ(middle.y, 0.0f);
}

TEST(RotationChannel, TwoKeyControlsAndMiddle) {
  const RotationChannel channel = TurnsAboutY({0, 90});
  EXPECT_NEAR(DegreesAboutY(channel.keys[0].outControl), 29.3, 0.05);
  EXPECT_NEAR(DegreesAboutY(channel.keys[0].inControl), 29.3, 0.05);
  EXPECT_NEAR(DegreesAboutY(channel.keys[1].inControl), 60.7, 0.05);
  EXPECT_NEAR(DegreesAboutY(channel.keys[1].outControl), 60.7, 0.05);
  EXPECT_NEAR(DegreesAboutY(EvaluateRotation(channel, 5)), 45, 1e-3);
}

TEST(RotationChannel, ThreeKeyMiddleControls) {
  const RotationChannel channel = TurnsAboutY({0, 90, 180});
  EXPECT_NEAR(DegreesAboutY(channel.keys[1].outControl), 116.8, 0.05);
  EXPECT_NEAR(DegreesAboutY(channel.keys[1].inControl), 64.6, 0.05);
}

// Tension 1 puts both controls on the key; continuity moves the blend of the
// two neighbours toward the next key for the in control (s = +1).
TEST(RotationChannel, MiddleKeyParameters) {
  RotationChannel channel = TurnsAboutY({0, 90, 180});
  channel.keys[1].tension = 1;
  EXPECT_NEAR(DegreesAboutY(RotationControl(channel, ControlKind::In, 1)), 90, 1e-4);
  EXPECT_NEAR(DegreesAboutY(RotationControl(channel, ControlKind::Out, 1)), 90, 1e-4);
  channel.keys[1].tension = 0;
  channel.keys[1].continuity = 1;
  // With continuity 1 the in control is built on the next key's side (g2),
  // the out control is the previous key's side (g1) itself.
  const Quaternion g1 = QuatSlerp(channel.keys[1].rotation, channel.keys[0].rotation, -1.0f / 3);
  const Quaternion g2 = QuatSlerp(channel.keys[1].rotation, channel.keys[2].rotation, 1.0f / 3);
  EXPECT_NEAR(DegreesAboutY(RotationControl(channel, ControlKind::Out, 1)), DegreesAboutY(g1), 1e-4);
  EXPECT_NEAR(DegreesAboutY(RotationControl(channel, ControlKind::In, 1)),
              DegreesAboutY(QuatSlerp(channel.keys[1].rotation, g2, -1)), 1e-4);
  EXPECT_NEAR(DegreesAboutY(g1), 114.2, 0.05);
}

TEST(RotationChannel, KeysAreHitAndHeld) {
  const RotationChannel channel = TurnsAboutY({10, 90, 180});
  const struct {
    uint16_t frame;
    double degrees;
  } cases[] = {{0, 10}, {10, 90}, {20, 180}, {21, 180}, {65535, 180}};
  for (const auto& c : cases) EXPECT_NEAR(DegreesAboutY(EvaluateRotation(channel, c.frame)), c.degrees, 1e-3);

  RotationChannel late = TurnsAboutY({30, 60});
  late.keys[0].frame = 100;
  late.keys[1].frame = 200;
  EXPECT_NEAR(DegreesAboutY(EvaluateRotation(late, 50)), 30, 1e-4);
}

TEST(RotationChannel, FewKeysAndBrokenChannels) {
  RotationChannel single{};
  single.count = 1;
  single.keys[0].frame = 5;
  single.keys[0].rotation = TurnAboutY(33);
  for (uint16_t n : {0, 5, 6, 9999}) EXPECT_NEAR(DegreesAboutY(EvaluateRotation(single, n)), 33, 1e-4);

  const Quaternion none = EvaluateRotation(RotationChannel{}, 7);
  EXPECT_EQ(none.w, 1.0f);
  EXPECT_EQ(none.y, 0.0f);

  RotationChannel same = TurnsAboutY({0, 90});
  same.keys[1].frame = 0;
  EXPECT_NEAR(DegreesAboutY(EvaluateRotation(same, 0)), 90, 1e-3);

  RotationChannel overfull = TurnsAboutY({0, 10});
  overfull.count = 200;
  EXPECT_TRUE(std::isfinite(EvaluateRotation(overfull, 60000).w));
}

}  // namespace
