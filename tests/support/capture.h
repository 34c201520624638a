// Capturing what code prints on standard output or error, for diagnostics
// tests.
#pragma once
#include <functional>
#include <string>

std::string captureStdout(const std::function<void()>& fn);
std::string captureStderr(const std::function<void()>& fn);
