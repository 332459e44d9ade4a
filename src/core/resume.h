// The resume file "picdata" in the current directory: what a /R run leaves
// for a later /C, /L or /S run.
#pragma once
#include <cstdint>

constexpr int kResumeSize = 102;
void write_resume_file();
int16_t read_resume_file();
