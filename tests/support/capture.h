// Capturing what code prints on standard output, for diagnostics tests.
#pragma once
#include <functional>
#include <string>

std::string captureStdout(const std::function<void()>& fn);
