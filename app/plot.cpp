#include "app/plot.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>

namespace app {
namespace {

// The drawing: a plot area inside margins for the axes and their labels.
constexpr double width = 960;
constexpr double height = 480;
constexpr double left = 90;
constexpr double right = 30;
constexpr double top = 50;
constexpr double bottom = 60;
const char* const type_colour[3] = {"#1f6fb4", "#d1402b", "#2a9d4a"};  // a, b, c
const char* const type_name[3] = {"a-type", "b-type", "c-type"};

std::string xml_escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        // Control bytes have no place in XML 1.0.
        out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    }
  }
  return out;
}

// A round step for about `count` ticks over `span`: 1, 2 or 5 times a power
// of ten.
double round_step(double span, int count) {
  const double raw = span / count;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double m : {1.0, 2.0, 5.0}) {
    if (m * power >= raw) {
      return m * power;
    }
  }
  return 10 * power;
}

// A tick label with the decimals its step needs.
std::string tick_label(double value, double step) {
  const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

struct Closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool write_spectrum_svg(const std::string& path, const std::vector<rotor::SpectralLine>& lines,
                        const std::string& title) {
  std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "w"));
  if (!file) {
    return false;
  }
  std::FILE* out = file.get();
  double lo = 0;
  double hi = 1;
  double peak = 0;
  if (!lines.empty()) {
    lo = lines.front().frequency;
    hi = lines.back().frequency;
    for (const rotor::SpectralLine& l : lines) {
      peak = std::max(peak, std::pow(10.0, l.lgint));
    }
  }
  const double pad = std::max((hi - lo) * 0.03, 1.0);
  lo = std::max(0.0, lo - pad);
  hi += pad;
  // GHz once the span reaches 10 GHz, so the tick labels stay short.
  const bool ghz = hi - lo >= 1e4;
  const double scale = ghz ? 1e-3 : 1.0;
  const double plot_w = width - left - right;
  const double plot_h = height - top - bottom;
  const double y_top = peak > 0 ? peak * 1.08 : 1.0;
  const auto x_of = [&](double mhz) { return left + (mhz - lo) / (hi - lo) * plot_w; };
  const auto y_of = [&](double intensity) { return top + plot_h * (1 - intensity / y_top); };

  std::fprintf(out,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %g %g\" width=\"%g\" "
               "height=\"%g\" font-family=\"sans-serif\" font-size=\"13\">\n"
               "<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n"
               "<text x=\"%g\" y=\"28\" text-anchor=\"middle\" font-size=\"16\">%s</text>\n",
               width, height, width, height, width / 2, xml_escaped(title).c_str());
  // Axes and ticks.
  std::fprintf(out,
               "<g stroke=\"black\" stroke-width=\"1\" fill=\"none\">"
               "<line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\"/>"
               "<line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\"/></g>\n",
               left, top + plot_h, left + plot_w, top + plot_h, left, top, left, top + plot_h);
  const double x_step = round_step((hi - lo) * scale, 8);
  for (double t = std::ceil(lo * scale / x_step) * x_step; t <= hi * scale + 1e-9 * x_step;
       t += x_step) {
    const double x = x_of(t / scale);
    std::fprintf(out,
                 "<line x1=\"%.2f\" y1=\"%g\" x2=\"%.2f\" y2=\"%g\" stroke=\"black\"/>"
                 "<text x=\"%.2f\" y=\"%g\" text-anchor=\"middle\">%s</text>\n",
                 x, top + plot_h, x, top + plot_h + 6, x, top + plot_h + 22,
                 tick_label(t, x_step).c_str());
  }
  std::fprintf(out, "<text x=\"%g\" y=\"%g\" text-anchor=\"middle\">frequency (%s)</text>\n",
               left + plot_w / 2, height - 14, ghz ? "GHz" : "MHz");
  // Intensities as m x 10^e, with the power of ten in the axis title.
  const double y_power = peak > 0 ? std::floor(std::log10(y_top)) : 0;
  const double y_unit = std::pow(10.0, y_power);
  const double y_step = round_step(y_top / y_unit, 5);
  for (double t = 0; t <= y_top / y_unit + 1e-9 * y_step; t += y_step) {
    const double y = y_of(t * y_unit);
    std::fprintf(out,
                 "<line x1=\"%g\" y1=\"%.2f\" x2=\"%g\" y2=\"%.2f\" stroke=\"black\"/>"
                 "<text x=\"%g\" y=\"%.2f\" text-anchor=\"end\">%s</text>\n",
                 left - 6, y, left, y, left - 10, y + 4, tick_label(t, y_step).c_str());
  }
  std::fprintf(out,
               "<text transform=\"translate(24 %g) rotate(-90)\" text-anchor=\"middle\">"
               "intensity (10<tspan baseline-shift=\"super\" font-size=\"10\">%g</tspan> "
               "nm<tspan baseline-shift=\"super\" font-size=\"10\">2</tspan> MHz)</text>\n",
               top + plot_h / 2, y_power);
  // The sticks, one per line, by type.
  for (int g = 0; g < 3; ++g) {
    std::fprintf(out, "<g class=\"%s\" stroke=\"%s\" stroke-width=\"1.2\">\n", type_name[g],
                 type_colour[g]);
    for (const rotor::SpectralLine& l : lines) {
      if (l.axis == g) {
        std::fprintf(
            out, "<line class=\"stick\" x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n",
            x_of(l.frequency), top + plot_h, x_of(l.frequency), y_of(std::pow(10.0, l.lgint)));
      }
    }
    std::fputs("</g>\n", out);
  }
  // The legend.
  for (int g = 0; g < 3; ++g) {
    const double y = top + 12 + 18 * g;
    std::fprintf(out,
                 "<line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" stroke=\"%s\" stroke-width=\"3\"/>"
                 "<text x=\"%g\" y=\"%g\">%s</text>\n",
                 width - right - 110, y, width - right - 88, y, type_colour[g], width - right - 80,
                 y + 4, type_name[g]);
  }
  std::fputs("</svg>\n", out);
  if (std::fflush(out) != 0 || std::ferror(out)) {
    return false;
  }
  const int status = std::fclose(file.release());
  return status == 0;
}

}  // namespace app
