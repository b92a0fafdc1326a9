#pragma once
// The version of the show and of every tool: the project's version in the build.
extern const char VesperVersion[];

// When one of the arguments is "--version": prints "NAME VERSION" (NAME is the
// running program's name) on standard output and ends the program with status 0.
void AnswerVersion(int argc, const char* const* argv);
