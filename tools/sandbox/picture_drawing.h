// What the sandbox's two pictures share: a small SVG writer, a map panel, small plots of a
// value per frame and strips of a colour per frame; and the two pictures themselves.
#pragma once

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/sandbox/report.h"

namespace sandbox::drawing {

constexpr double Degrees = 180.0 / 3.141592653589793;
constexpr int Width = 960, Height = 656;
// The room a guide's label of font size 9 takes, line to line.
constexpr double GuideLabelHeight = 10;

// A number with at most two decimals and no trailing zeros.
std::string Num(double value);
// Text made safe inside an SVG element.
std::string Escape(const std::string& text);
std::string Colour(HostRgba c);

// A small SVG writer.
class Svg {
public:
    Svg() {
        out_ << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Width << "\" height=\""
             << Height << "\" viewBox=\"0 0 " << Width << " " << Height
             << "\" font-family=\"DejaVu Sans, Arial, sans-serif\">\n"
             << "<defs><pattern id=\"hatch\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\""
                " patternTransform=\"rotate(45)\"><rect width=\"6\" height=\"6\" fill=\"#9aa0a6\""
                " fill-opacity=\"0.25\"/><line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"6\" stroke=\"#5f6368\""
                " stroke-width=\"1.5\"/></pattern>\n"
                "<marker id=\"arrow\" viewBox=\"0 0 10 10\" refX=\"8\" refY=\"5\" markerWidth=\"5\""
                " markerHeight=\"5\" orient=\"auto\"><path d=\"M0,0 L10,5 L0,10 z\" fill=\"context-stroke\"/>"
                "</marker></defs>\n"
             << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    }
    std::string Finish() {
        out_ << "</svg>\n";
        return out_.str();
    }
    void Raw(const std::string& text) { out_ << text; }
    void Line(double x1, double y1, double x2, double y2, const std::string& style) {
        out_ << "<line x1=\"" << Num(x1) << "\" y1=\"" << Num(y1) << "\" x2=\"" << Num(x2)
             << "\" y2=\"" << Num(y2) << "\" " << style << "/>\n";
    }
    void Rect(double x, double y, double w, double h, const std::string& style) {
        out_ << "<rect x=\"" << Num(x) << "\" y=\"" << Num(y) << "\" width=\"" << Num(w)
             << "\" height=\"" << Num(h) << "\" " << style << "/>\n";
    }
    void Circle(double x, double y, double r, const std::string& style) {
        out_ << "<circle cx=\"" << Num(x) << "\" cy=\"" << Num(y) << "\" r=\"" << Num(r) << "\" "
             << style << "/>\n";
    }
    void Text(double x, double y, const std::string& text, const std::string& style = "") {
        out_ << "<text x=\"" << Num(x) << "\" y=\"" << Num(y) << "\" " << style << ">"
             << Escape(text) << "</text>\n";
    }
    void Poly(const std::vector<std::pair<double, double>>& points, bool closed,
              const std::string& style) {
        if (points.empty()) return;
        out_ << (closed ? "<polygon" : "<polyline") << " points=\"";
        for (const auto& [x, y] : points) out_ << Num(x) << "," << Num(y) << " ";
        out_ << "\" " << style << "/>\n";
    }
    void Cross(double x, double y, double size, const std::string& colour) {
        const std::string style = "stroke=\"" + colour + "\" stroke-width=\"2\"";
        Line(x - size, y - size, x + size, y + size, style);
        Line(x - size, y + size, x + size, y - size, style);
    }

private:
    std::ostringstream out_;
};
// World (x, y) to a panel on the page, +y up, equal scale on both axes.
struct MapView {
    double left, top, width, height;
    double minX = 0, minY = 0, scale = 1;

    void Fit(double x0, double y0, double x1, double y1) {
        const double margin = std::max(x1 - x0, y1 - y0) * 0.06 + 0.5;
        x0 -= margin, y0 -= margin, x1 += margin, y1 += margin;
        scale = std::min(width / (x1 - x0), height / (y1 - y0));
        minX = x0 - (width / scale - (x1 - x0)) / 2;
        minY = y0 - (height / scale - (y1 - y0)) / 2;
    }
    double X(double x) const { return left + (x - minX) * scale; }
    double Y(double y) const { return top + height - (y - minY) * scale; }
};

struct Bounds {
    double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
    void Add(double x, double y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    bool Empty() const { return x0 > x1; }
};

// The scenario's title, and a line about the run under it.
void Title(Svg& svg, const ScenarioRun& run, const std::string& detail);
// A small plot of one value per frame, with grid lines at round values and dashed guides.
void Plot(Svg& svg, double left, double top, double width, double height, const std::string& label,
          const std::vector<double>& values, const std::vector<std::pair<double, std::string>>& guides,
          const std::string& colour);
// A strip with one cell per frame, coloured as given ("" leaves a cell blank).
void Strip(Svg& svg, double left, double top, double width, const std::string& label,
           const std::vector<std::string>& colours);

// For the cameras: a top-down view with small plots.
std::string CameraPicture(const ScenarioRun& run);
// For the route guide: the radar as the plug-in drew on it, beside a map of the roads.
std::string RoutePicture(const ScenarioRun& run);

}  // namespace sandbox::drawing
