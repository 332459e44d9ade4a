// A fresh machine with drive C: on a temporary host directory, and the
// program's state at its start values.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "state/state.h"
#include "display/display.h"
#include "machine/dos.h"
#include "machine/machine.h"
#include "platform/platform.h"

class ProgramTest : public ::testing::Test {
 protected:
  std::filesystem::path dir;

  void SetUp() override {
    // A parameterised test's name holds a '/': the folder must be one level,
    // or TearDown would remove only the part below it.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir = std::filesystem::temp_directory_path() / ("dornel_prog_" + std::to_string(::getpid()) + "_" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    mach::machine_init(mach::MachineConfig{});
    ASSERT_TRUE(mach::dos_mount('C', dir.string()));
    mach::dos_set_drive(2);
    reset_program_state();
    reset_display_state();
    work_buffers = WorkBuffers{};
    static uint8_t scratch[kScratchSize];
    state.scratch_buffer = scratch;
  }

  void TearDown() override { std::filesystem::remove_all(dir); }

  void touch(const std::string& rel, const std::string& content = "x") {
    const auto p = dir / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
  }
};
