/*
 * Attaches a sink of its own to the engine's logger for as long as the object lives and answers
 * queries from the lines stored there. The logger must already exist when the object is created.
 */
#include "tests/support/LogCapture.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace OrbTest {

class LogCapture::Sink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<std::string> captured;

protected:
    // Uses the raw payload, so no time or logger name gets into the line: an error "x" is stored
    // as "[error]: x".
    void sink_it_(const spdlog::details::log_msg& msg) override {
        std::string line = "[";
        const auto level = spdlog::level::to_string_view(msg.level);
        line.append(level.data(), level.size());
        line += "]: ";
        line.append(msg.payload.data(), msg.payload.size());
        captured.push_back(std::move(line));
    }
    void flush_() override {}
};

LogCapture::LogCapture() : sink(std::make_shared<Sink>()) {
    OrbEngine::Log::getLogger()->sinks().push_back(sink);
}

LogCapture::~LogCapture() {
    auto& sinks = OrbEngine::Log::getLogger()->sinks();
    // Compares pointers, so other captures and the logger's own sinks stay attached.
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

std::vector<std::string> LogCapture::lines() const {
    return sink->captured;
}

int LogCapture::count(const std::string& text) const {
    return static_cast<int>(
        std::count_if(sink->captured.begin(), sink->captured.end(),
                      [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

void LogCapture::clear() {
    sink->captured.clear();
}

} // namespace OrbTest
