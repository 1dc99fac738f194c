/*
 * Formats printf-style lines with vformat and passes them to emit, which hands them to one shared
 * sink, or to stderr while that sink is empty.
 */
#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace engine {

namespace {

LogSink& sink() {
    static LogSink current;
    return current;
}

std::string vformat(const char* format, va_list args) {
    va_list copy;
    // The measuring pass uses up its va_list, so it gets a copy and args stays fresh for the
    // writing pass. For "%d" with 42, length is 2 and the buffer holds 3 chars, terminator
    // included.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0) return std::string();
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return std::string(buffer.data(), static_cast<size_t>(length));
}

void emit(const std::string& line) {
    if (sink()) {
        sink()(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string line = vformat(format, args);
    va_end(args);
    emit(line);
}

void logTagged(const char* priority, const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string line = vformat(format, args);
    va_end(args);
    emit(std::string(priority) + "/" + tag + ": " + line);
}

LogSink setLogSink(LogSink next) {
    LogSink previous = sink();
    sink() = std::move(next);
    return previous;
}

}  // namespace engine
