// The pictures' SVG writer and their panels: plots and strips.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/sandbox/picture_drawing.h"

namespace sandbox::drawing {

std::string Num(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string s = text;
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

// Replaces the four characters that would close an attribute or open a tag with entities; every
// other byte passes through as it is.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

// Alpha is dropped; each of red, green and blue becomes two uppercase hex digits, so 255, 128, 0
// gives "#FF8000".
std::string Colour(HostRgba c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c.red, c.green, c.blue);
    return text;
}

void Title(Svg& svg, const ScenarioRun& run, const std::string& detail) {
    svg.Text(16, 26, run.scenario->title, "font-size=\"18\" font-weight=\"bold\"");
    svg.Text(16, 44, detail, "font-size=\"12\" fill=\"#555\"");
}

namespace {

// A step of 1, 2 or 5 times a power of ten that cuts span into about four parts.
double NiceStep(double span) {
    // Worked example: a span of 13 gives rough 3.25 and power 1, and the first factor reaching
    // 3.25 is 5. A span of 37 gives rough 9.25, no factor reaches it, so 10 is returned. The span
    // must be positive; Plot never passes less than 2.
    const double rough = span / 4;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double factor : {1.0, 2.0, 5.0})
        if (factor * power >= rough) return factor * power;
    return 10 * power;
}

}  // namespace

void Plot(Svg& svg, double left, double top, double width, double height, const std::string& label,
          const std::vector<double>& values, const std::vector<std::pair<double, std::string>>& guides,
          const std::string& colour) {
    svg.Rect(left, top, width, height, "fill=\"#fafafa\" stroke=\"#ccc\"");
    svg.Text(left, top - 5, label, "font-size=\"12\" font-weight=\"bold\"");
    if (values.empty()) return;
    double low = *std::min_element(values.begin(), values.end());
    double high = *std::max_element(values.begin(), values.end());
    for (const auto& guide : guides) low = std::min(low, guide.first), high = std::max(high, guide.first);
    // A flat or nearly flat series is widened to a span of at least 2, so the scale never divides
    // by zero and NiceStep gets a positive span.
    if (high - low < 2) low -= 1, high += 1;
    const double pad = (high - low) * 0.06;
    low -= pad, high += pad;
    // A single value is placed mid-panel, which avoids dividing by zero when there is only one
    // frame.
    auto x = [&](size_t i) { return left + width * (values.size() == 1 ? 0.5 : double(i) / double(values.size() - 1)); };
    auto y = [&](double v) { return top + height - (v - low) / (high - low) * height; };
    const double step = NiceStep(high - low);
    // Ticks start at the first multiple of step at or above low; for example, low 3.2 with step 5
    // puts the first tick at 5.
    for (double tick = std::ceil(low / step) * step; tick <= high; tick += step) {
        svg.Line(left, y(tick), left + width, y(tick), "stroke=\"#e8e8e8\"");
        svg.Text(left - 4, y(tick) + 3, Num(tick), "font-size=\"9\" fill=\"#777\" text-anchor=\"end\"");
    }
    // Each guide's label above its line, or below it where the label of a guide just above
    // (the aiming camera's 90 over the follow camera's 80) would cover it.
    std::vector<std::pair<double, std::string>> sorted = guides;
    // Highest value first means page order runs top to bottom, so each label only has to be
    // checked against the one placed just before it.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    double lastLabel = -1e9;
    for (const auto& [value, text] : sorted) {
        svg.Line(left, y(value), left + width, y(value), "stroke=\"#d93025\" stroke-dasharray=\"4 3\"");
        double labelY = y(value) - 3;
        // When this label would sit within one label height of the previous one, it moves below
        // its own line instead.
        if (labelY - lastLabel < GuideLabelHeight) labelY = y(value) + GuideLabelHeight;
        lastLabel = labelY;
        svg.Text(left + width - 2, labelY, text, "font-size=\"9\" fill=\"#d93025\" text-anchor=\"end\"");
    }
    std::vector<std::pair<double, double>> points;
    for (size_t i = 0; i < values.size(); ++i) points.push_back({x(i), y(values[i])});
    svg.Poly(points, false, "fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"1.6\"");
    svg.Text(left, top + height + 11, "frame 1", "font-size=\"9\" fill=\"#777\"");
    svg.Text(left + width, top + height + 11, std::to_string(values.size()),
             "font-size=\"9\" fill=\"#777\" text-anchor=\"end\"");
}
void Strip(Svg& svg, double left, double top, double width, const std::string& label,
           const std::vector<std::string>& colours) {
    svg.Text(left - 4, top + 8, label, "font-size=\"9\" text-anchor=\"end\" fill=\"#555\"");
    if (colours.empty()) return;
    // One rectangle for each run of frames of the same colour.
    const double cell = width / double(colours.size());
    for (size_t i = 0; i < colours.size();) {
        size_t end = i + 1;
        while (end < colours.size() && colours[end] == colours[i]) ++end;
        if (!colours[i].empty())
            svg.Rect(left + cell * double(i), top, cell * double(end - i) + 0.3, 10,
                     "fill=\"" + colours[i] + "\"");
        i = end;
    }
    // The outline is drawn after the cells, so it stays visible over them.
    svg.Rect(left, top, width, 10, "fill=\"none\" stroke=\"#ccc\"");
}
}  // namespace sandbox::drawing
