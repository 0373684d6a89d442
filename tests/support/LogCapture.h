// Collects the lines the "ORB" logger writes while it is alive, formatted "[level]: message".
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <spdlog/sinks/base_sink.h>

namespace OrbTest {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();

    std::vector<std::string> lines() const;
    // Lines that contain `text`.
    int count(const std::string& text) const;
    bool contains(const std::string& text) const { return count(text) > 0; }
    void clear();

private:
    class Sink;
    std::shared_ptr<Sink> sink;
};

} // namespace OrbTest
