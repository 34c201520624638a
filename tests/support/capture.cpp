/*
 * Runs a function while one standard stream leads to a temporary file, then returns what was
 * written there.
 */
#include "tests/support/capture.h"

#include <unistd.h>

#include <cstdio>

static std::string captureStream(FILE* stream, const std::function<void()>& fn) {
    const int fd = fileno(stream);
    // Text buffered earlier must leave first, or it would be captured too.
    std::fflush(stream);
    FILE* tmp = std::tmpfile();
    int saved = dup(fd);
    dup2(fileno(tmp), fd);
    fn();
    // Flushed before fd is restored, or the tail would escape.
    std::fflush(stream);
    dup2(saved, fd);
    close(saved);
    std::string out;
    std::rewind(tmp);
    for (int c; (c = std::fgetc(tmp)) != EOF;) out.push_back(static_cast<char>(c));
    std::fclose(tmp);
    return out;
}

std::string captureStdout(const std::function<void()>& fn) { return captureStream(stdout, fn); }
std::string captureStderr(const std::function<void()>& fn) { return captureStream(stderr, fn); }
