/*
 * Samples frame times and shows them, with CPU times and per-pass statistics, as lines of text on
 * a canvas panel. A successful show resets the timing, and record does nothing until then. Once
 * shown, record adds a sample per call and, when a refresh is due, has compose rebuild the lines
 * and layout place them; a changed window size alone places the existing lines again. shownLines
 * carries the line count from one layout to the next.
 */
#include "engine/ui/ProfilerOverlay.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

#include <fmt/format.h>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/ResourceManager.h"
#include "engine/ui/Font.h"

namespace OrbEngine {

namespace {

// Light text on a dark, mostly opaque panel: readable over the sky's white and the maze's shadows.
constexpr glm::vec4 PanelColor{0.02f, 0.03f, 0.06f, 0.88f};
constexpr glm::vec4 PanelRim{1.0f, 1.0f, 1.0f, 0.3f};
constexpr glm::vec4 TextColor{0.94f, 0.96f, 1.0f, 1.0f};
constexpr glm::vec4 HeadingColor{1.0f, 0.82f, 0.3f, 1.0f};
constexpr float Margin = 8.0f; // pixels from the window's corner

// Layout creates, finds and removes its text elements by these ids, so a line keeps its element
// from one refresh to the next.
std::string lineId(std::size_t index) {
    return "line" + std::to_string(index);
}

} // namespace

bool ProfilerOverlay::show() {
    // A loaded font also means the panel exists, so both are set up only once.
    if (!font) {
        const std::string path = fontPath(FontName);
        std::error_code error;
        // Checked first because opening a missing file in Font is fatal, whereas here it should
        // only keep the overlay off.
        if (!std::filesystem::is_regular_file(path, error)) {
            if (!fontMissingReported)
                ORB_ERROR("Profiler overlay: font {0} is missing; the overlay stays off", path);
            fontMissingReported = true;
            return false;
        }
        font = ResourceManager::current().get<Font>(FontName);
        UiRect& panel = canvas.createRect("panel");
        panel.left = panel.top = UiLength{Margin, LengthUnit::Pixels};
        panel.xAlign = HorizontalAlignment::Left;
        panel.yAlign = VerticalAlignment::Top;
        panel.fillColor = PanelColor;
        panel.lineColor = PanelRim;
        panel.lineWidth = 1.0f;
        panel.zIndex = ZIndex;
    }
    shown = true;
    // A negative value means no earlier frame, so the time spent hidden is not counted as one long
    // frame. The zero below makes the next record refresh at once.
    previousNow = -1.0;
    nextRefresh = 0.0;
    frames.clear();
    return true;
}

void ProfilerOverlay::hide() {
    shown = false;
}

void ProfilerOverlay::record(const CpuTimes& cpu, const std::vector<PassStats>& passes, double now,
                             uint32_t windowWidth, uint32_t windowHeight) {
    if (!shown)
        return;

    if (previousNow >= 0.0) {
        lastFrameMilliseconds = (now - previousNow) * 1000.0;
        frames.push_back({now, lastFrameMilliseconds});
    }
    previousNow = now;
    // Samples are in time order, so the outdated ones form a prefix that ends at the first sample
    // still inside the window.
    const auto stale = std::find_if(frames.begin(), frames.end(),
                                    [&](const Sample& s) { return s.at >= now - MedianWindowSeconds; });
    frames.erase(frames.begin(), stale);

    const bool refresh = now >= nextRefresh;
    if (!refresh && windowWidth == laidOutWidth && windowHeight == laidOutHeight)
        return;
    // Timed from here on, so ownTime covers composing and layout only. It is known after the text
    // is built, and therefore appears at the next refresh.
    const auto start = std::chrono::steady_clock::now();
    if (refresh) {
        compose(cpu, passes);
        nextRefresh = now + RefreshSeconds;
    }
    layout(windowWidth, windowHeight);
    ownTime = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void ProfilerOverlay::compose(const CpuTimes& cpu, const std::vector<PassStats>& passes) {
    // nth_element reorders its input, so it works on a copy; frames has to keep its time order for
    // the pruning in record.
    scratch.clear();
    for (const Sample& s : frames)
        scratch.push_back(s.milliseconds);
    double median = 0.0;
    if (!scratch.empty()) {
        // An even count gives the upper middle value: 10, 12, 16, 20 picks index 2, which is 16.
        const auto middle = scratch.begin() + static_cast<std::ptrdiff_t>(scratch.size() / 2);
        std::nth_element(scratch.begin(), middle, scratch.end());
        median = *middle;
    }

    // The name column is as wide as the longest pass name, but at least 8 and at most 20
    // characters; longer names are cut.
    std::size_t nameWidth = 8;
    for (const PassStats& pass : passes)
        nameWidth = std::max(nameWidth, std::min<std::size_t>(pass.name.size(), 20));

    text.clear();
    // The median is over the frames of the last MedianWindowSeconds.
    const std::string scale = fmt::format("  scale {:.2f}{}", renderScale, automaticScale ? " auto" : "");
    if (frames.empty())
        text.push_back("frame -" + scale);
    else
        text.push_back(fmt::format("frame {:.2f} ms  median {:.2f} ms  {:.1f} fps", lastFrameMilliseconds,
                                   median, median > 0.0 ? 1000.0 / median : 0.0) +
                       scale);
    text.push_back(
        fmt::format("cpu ms  update {:.2f}  render {:.2f}  overlay {:.2f}", cpu.update, cpu.render, ownTime));
    // Has to stay the third line, since layout colours index 2 as the heading. Its column widths
    // match those of the rows below.
    text.push_back(fmt::format("{:<{}} {:>8} {:>6} {:>9} {:>10}", "pass", nameWidth, "gpu ms", "draws",
                               "instances", "triangles"));
    for (const PassStats& pass : passes)
        text.push_back(fmt::format("{:<{}} {:8.2f} {:6} {:9} {:10}", pass.name.substr(0, nameWidth),
                                   nameWidth, pass.gpuMilliseconds, pass.draws, pass.instances,
                                   pass.triangles));
}

void ProfilerOverlay::layout(uint32_t windowWidth, uint32_t windowHeight) {
    laidOutWidth = windowWidth;
    laidOutHeight = windowHeight;
    // A 720-pixel window gives 18-pixel text with line height 23, padding 11 and descent 5; at
    // 1080 pixels, 27 is cut to 22.
    const float pixelSize = std::clamp(std::round(static_cast<float>(windowHeight) / 40.0f), 11.0f, 22.0f);
    const float lineHeight = std::round(pixelSize * 1.3f);
    const float padding = std::round(pixelSize * 0.6f);
    const float descent = std::round(pixelSize * 0.3f);

    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string id = lineId(i);
        UiText* line = canvas.get<UiText>(id);
        if (!line) {
            line = &canvas.createText(id);
            line->font = font;
            line->kerning = false; // a monospaced table
            line->xAlign = HorizontalAlignment::Left;
            line->yAlign = VerticalAlignment::Bottom; // the baseline on the anchor: even rows
            line->zIndex = ZIndex;
        }
        line->text = text[i];
        line->color = i == 2 ? HeadingColor : TextColor;
        line->size = UiLength{pixelSize, LengthUnit::Pixels};
        line->left = UiLength{Margin + padding, LengthUnit::Pixels};
        // At text size 18 the first baseline lies at 8 + 11 + 23 - 5 = 37 pixels, leaving the
        // descent free below it.
        line->top =
            UiLength{Margin + padding + static_cast<float>(i + 1) * lineHeight - descent, LengthUnit::Pixels};
        line->contentDirty = true;
        line->layoutDirty = true;
    }
    // Drops what a longer earlier text left behind: going from 9 lines to 6 removes line6 to
    // line8.
    for (std::size_t i = text.size(); i < shownLines; ++i)
        canvas.removeElement(lineId(i));
    shownLines = text.size();

    // The panel fits the widest line, known once the texts are laid out.
    canvas.update(windowWidth, windowHeight);
    float widest = 0.0f;
    for (std::size_t i = 0; i < text.size(); ++i)
        widest = std::max(widest, canvas.get<UiText>(lineId(i))->extent.x);
    UiRect& panel = *canvas.get<UiRect>("panel");
    panel.width = UiLength{widest + 2.0f * padding, LengthUnit::Pixels};
    panel.height =
        UiLength{static_cast<float>(text.size()) * lineHeight + 2.0f * padding, LengthUnit::Pixels};
    panel.contentDirty = true;
    // The second update applies the panel size, which depended on the extents from the first.
    canvas.update(windowWidth, windowHeight);
}

} // namespace OrbEngine
