// Gives unit tests an engine record and root block of their own.
#pragma once
#include <gtest/gtest.h>

#include "driver/driver.h"

class EngineStateTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Captures what the code under test writes to standard output.
class StandardOutputCapture {
 public:
  StandardOutputCapture();
  ~StandardOutputCapture();
  std::string Finish();

 private:
  int saved_descriptor_ = -1;
  FILE* file_ = nullptr;
  bool finished_ = false;
};
