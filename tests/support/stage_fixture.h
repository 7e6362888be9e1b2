// A fresh program on the headless backend, and a stage set up on it the way
// the stage start does it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

// Every test starts from the program's initial records and a blank headless
// screen.
class FreshProgram : public ::testing::Test {
 protected:
  void SetUp() override;
};

// Seeds the random source and sets up stage `stage` (parameters, scene,
// items), with hoist and truck reset as at a stage start.
void PrepareStage(int32_t stage, double seed);

// Writes one glyph at (row, column) in the given foreground.
void PutGlyph(int32_t row, int32_t column, int32_t glyph, int32_t foreground = 15);
