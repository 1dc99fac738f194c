#pragma once

#include <functional>
#include <string>

namespace engine {

// printf-style log line. By default it goes to stderr; tests may capture it.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A log line with an Android-style priority and tag ("D", "main").
void logTagged(const char* priority, const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));

using LogSink = std::function<void(const std::string& line)>;
// Replaces where lines go; an empty sink restores stderr. Answers the previous sink.
LogSink setLogSink(LogSink sink);

}  // namespace engine
