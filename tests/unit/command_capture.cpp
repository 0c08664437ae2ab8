/*
 * Interprets one line at the root block with standard output captured, flushing it before the text
 * is collected.
 */
#include "command_capture.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/threads.h"
#include "frontend/input.h"
#include "frontend/interpreter.h"

std::string RunLine(const char* line) {
  AllocateTokens();
  testing::internal::CaptureStdout();
  InterpretLine(RootBlock(), line);
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}
