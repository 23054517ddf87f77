#include "app/plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>

#include "app/output_file.h"
#include "rotor/error.h"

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
// The colours of the molecules of a picture of several, in turn.
const char* const series_colour[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
                                     "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};
// The most molecules the legend names; a row then says how many more.
constexpr std::size_t legend_series_max = 12;
const char* const type_name[3] = {"a-type", "b-type", "c-type"};

// One character of a text as XML takes it: a valid UTF-8 sequence of a
// character XML 1.0 allows, with the markup characters as entities; any
// other byte as \xNN (\t for a tab), as the program's messages write it.
// Returns the bytes of `text` taken, from `at`.
std::size_t xml_char(std::string_view text, std::size_t at, std::string& out) {
  const auto byte = [&](std::size_t k) {
    return at + k < text.size() ? static_cast<unsigned char>(text[at + k]) : 0u;
  };
  const unsigned c = byte(0);
  std::size_t length = 0;
  unsigned low = 0x80;
  unsigned high = 0xbf;
  if (c >= 0x20 && c < 0x7f) {
    length = 1;
  } else if (c >= 0xc2 && c <= 0xdf) {
    length = 2;
  } else if (c >= 0xe0 && c <= 0xef) {
    length = 3;
    low = c == 0xe0 ? 0xa0 : 0x80;
    high = c == 0xed ? 0x9f : 0xbf;  // no UTF-16 surrogates
  } else if (c >= 0xf0 && c <= 0xf4) {
    length = 4;
    low = c == 0xf0 ? 0x90 : 0x80;
    high = c == 0xf4 ? 0x8f : 0xbf;
  }
  bool valid = length > 0;
  for (std::size_t k = 1; valid && k < length; ++k) {
    const unsigned next = byte(k);
    valid = k == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xbf;
  }
  // U+FFFE and U+FFFF are no characters of XML.
  valid = valid && !(c == 0xef && byte(1) == 0xbf && byte(2) >= 0xbe);
  if (!valid) {
    out += rotor::escape(text.substr(at, 1));
    return 1;
  }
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
      out.append(text.substr(at, length));
  }
  return length;
}

// The text for XML; past `most` characters, its middle gives way to an
// ellipsis, so that its start and its end stay.
std::string xml_text(std::string_view text, std::size_t most = std::string_view::npos) {
  std::vector<std::string> chars;
  for (std::size_t at = 0; at < text.size();) {
    std::string one;
    at += xml_char(text, at, one);
    chars.push_back(std::move(one));
  }
  std::string out;
  const std::size_t keep = most / 2;
  for (std::size_t k = 0; k < chars.size(); ++k) {
    if (chars.size() > most && k == keep) {
      out += "\u2026";
      k = chars.size() - (most - keep - 1) - 1;
      continue;
    }
    out += chars[k];
  }
  return out;
}

// A line's quantum numbers, upper <- lower.
std::string label_of(const rotor::SpectralLine& l, bool linear) {
  char text[96];
  if (linear) {
    std::snprintf(text, sizeof text, "%d \u2190 %d", l.upper.j, l.lower.j);
  } else {
    std::snprintf(text, sizeof text, "%d %d %d \u2190 %d %d %d", l.upper.j, l.upper.ka, l.upper.kc,
                  l.lower.j, l.lower.ka, l.lower.kc);
  }
  return text;
}

// Where a text reaches, estimated on the generous side, since the picture is
// laid out with no font at hand: 0.6 em a character, 0.95 em above the
// baseline and 0.25 em below it, and 0.2 em more at either end. In
// Chromium's sans-serif (Liberation Sans) a label takes 0.46 to 0.55 em a
// character, its digits 0.56 em and its arrow 1 em, 0.9 em above the
// baseline and 0.2 em below; in DejaVu Sans at most 0.58 em a character.
constexpr double em_per_char = 0.6;
constexpr double em_end = 0.2;
constexpr double em_ascent = 0.95;
constexpr double em_descent = 0.25;
constexpr double label_font = 10;
// The title's baseline and font, as the head of the file draws it.
constexpr double title_bottom = 28 + em_descent * 16;

struct Box {
  double x0, y0, x1, y1;
};

bool overlaps(const Box& p, const Box& q) {
  return p.x0 < q.x1 && q.x0 < p.x1 && p.y0 < q.y1 && q.y0 < p.y1;
}

// The characters of a UTF-8 text: its bytes but the continuing ones.
std::size_t characters(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xc0) != 0x80; }));
}

double text_width(std::size_t count, double font) {
  return (static_cast<double>(count) * em_per_char + 2 * em_end) * font;
}

// The box of a text of `count` characters whose baseline starts at x, or is
// centred on it.
Box text_box(double x, double baseline, std::size_t count, double font, bool centred) {
  const double w = text_width(count, font);
  const double x0 = centred ? x - w / 2 : x - em_end * font;
  return {x0, baseline - em_ascent * font, x0 + w, baseline + em_descent * font};
}

// A row of the legend: its swatch's colour (none for a row of text alone)
// and its name.
struct LegendRow {
  const char* colour;
  std::string name;
};

// The types the dipole allows, or the molecules of a picture of several.
std::vector<LegendRow> legend_rows(const Picture& picture) {
  std::vector<LegendRow> rows;
  if (picture.series_names.empty()) {
    for (int g = 0; g < 3; ++g) {
      if (picture.types[g]) {
        rows.push_back({type_colour[g], type_name[g]});
      }
    }
    return rows;
  }
  const std::size_t count = picture.series_names.size();
  for (std::size_t k = 0; k < count && k < legend_series_max; ++k) {
    rows.push_back({series_colour[k % std::size(series_colour)], picture.series_names[k]});
  }
  if (count > legend_series_max) {
    rows.push_back({nullptr, "and " + std::to_string(count - legend_series_max) + " more"});
  }
  return rows;
}

// Where the names of the legend start: 80 from the right edge, or as far
// left as the longest needs to end at it.
double legend_name_x(const std::vector<LegendRow>& rows) {
  constexpr double font = 13;
  std::size_t longest = 0;
  for (const LegendRow& row : rows) {
    longest = std::max(longest, characters(row.name));
  }
  return std::min(width - right - 80, width - right - text_width(longest, font) - 4);
}

// The legend's box, of the rows the legend below the labels draws: a
// swatch from 30 before the names and the names from legend_name_x, a row
// every 18 from top + 12. None without a row.
std::optional<Box> legend_box(const Picture& picture) {
  constexpr double font = 13;
  const std::vector<LegendRow> rows = legend_rows(picture);
  const double x = legend_name_x(rows);
  std::optional<Box> box;
  double y = top + 12;
  for (const LegendRow& r : rows) {
    const Box name = text_box(x, y + 4, characters(r.name), font, false);
    const Box row{x - 30, name.y0, name.x1, name.y1};
    box = box ? Box{std::min(box->x0, row.x0), box->y0, std::max(box->x1, row.x1), row.y1} : row;
    y += 18;
  }
  return box;
}

struct Stick {
  double x, top;
};

// The lowest place for a label `w` wide above its stick, inside `frame`,
// that meets no box taken and that no other stick runs into; of those at
// one height, the nearest to centred on its stick. The stick stays under
// the label, `inset` or more from its ends, so that the two read as one.
// None if there is no such place.
std::optional<Box> place_label(const Stick& own, double w, const std::vector<Box>& taken,
                               const std::vector<Stick>& others, const Box& frame) {
  constexpr double inset = 3;
  constexpr double step = 1;
  const double h = (em_ascent + em_descent) * label_font;
  const double reach = w / 2 - inset;
  for (double y1 = own.top - 4 + em_descent * label_font; y1 - h >= frame.y0; y1 -= step) {
    const auto clear = [&](const Box& b) {
      if (b.x0 < frame.x0 || b.x1 > frame.x1 || b.y1 > frame.y1) {
        return false;
      }
      const auto meets = [&](const Box& t) { return overlaps(b, t); };
      const auto crosses = [&](const Stick& s) { return s.x > b.x0 && s.x < b.x1 && s.top < b.y1; };
      return std::none_of(taken.begin(), taken.end(), meets) &&
             std::none_of(others.begin(), others.end(), crosses);
    };
    for (double shift = 0; shift <= reach; shift += step) {
      for (const double centre : {own.x - shift, own.x + shift}) {
        const Box b{centre - w / 2, y1 - h, centre + w / 2, y1};
        if (clear(b)) {
          return b;
        }
      }
    }
  }
  return std::nullopt;
}

// The five strongest lines labelled above their sticks, as far as their
// labels find room: clear of each other, of the legend and of every stick,
// below the title and over the plot. A line with no such room goes
// unlabelled; the strongest choose first.
std::string labels_svg(const std::vector<rotor::SpectralLine>& lines,
                       const std::vector<Stick>& sticks, const Picture& picture) {
  std::vector<std::size_t> order(lines.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    order[k] = k;
  }
  const std::size_t labelled = std::min<std::size_t>(5, order.size());
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(labelled),
                    order.end(),
                    [&](std::size_t p, std::size_t q) { return lines[p].lgint > lines[q].lgint; });
  const Box frame{left, title_bottom, width - right, height};
  // The legend's box reaches up to the frame's top: a label above the
  // legend would read as a heading of it, cut off from its stick.
  std::vector<Box> taken;
  if (const std::optional<Box> legend = legend_box(picture)) {
    taken.push_back({legend->x0, frame.y0, legend->x1, legend->y1});
  }
  char head[96];
  std::snprintf(head, sizeof head, "<g class=\"labels\" font-size=\"%g\" text-anchor=\"middle\">\n",
                label_font);
  std::string out = head;
  for (std::size_t k = 0; k < labelled; ++k) {
    const Stick& own = sticks[order[k]];
    // Only a taller stick can reach a label above this one's top.
    std::vector<Stick> taller;
    for (const Stick& s : sticks) {
      if (s.top < own.top) {
        taller.push_back(s);
      }
    }
    const std::string text = label_of(lines[order[k]], picture.linear);
    const std::optional<Box> b =
        place_label(own, text_width(characters(text), label_font), taken, taller, frame);
    if (!b) {
      continue;
    }
    taken.push_back(*b);
    char place[64];
    std::snprintf(place, sizeof place, "<text x=\"%.2f\" y=\"%.2f\">", (b->x0 + b->x1) / 2,
                  b->y1 - em_descent * label_font);
    out += place + xml_text(text) + "</text>\n";
  }
  return out + "</g>\n";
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

// The plot area inside the margins.
constexpr double plot_w = width - left - right;
constexpr double plot_h = height - top - bottom;

// The head of the file and the title: the input's name, its middle giving
// way before the settings do, then the settings.
void write_title(std::FILE* out, const Picture& picture) {
  constexpr std::size_t longest_name = 48;
  std::fprintf(out,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %g %g\" width=\"%g\" "
               "height=\"%g\" font-family=\"sans-serif\" font-size=\"13\">\n"
               "<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n"
               "<text x=\"%g\" y=\"28\" text-anchor=\"middle\" font-size=\"16\">%s%s</text>\n",
               width, height, width, height, width / 2,
               xml_text(picture.name, longest_name).c_str(), xml_text(picture.settings).c_str());
}

// Where the lines go: the frequency axis over the lines, padded, or over
// --range; the vertical one over their intensities or LGINT.
struct Scales {
  double lo, hi;         // MHz
  double y_low, y_high;  // intensity, or LGINT on a log scale
  bool log_scale;
  bool ghz;  // the frequency axis in GHz

  double x_of(double mhz) const { return left + (mhz - lo) / (hi - lo) * plot_w; }
  double y_of(double y) const { return top + plot_h * (1 - (y - y_low) / (y_high - y_low)); }
  double height_of(const rotor::SpectralLine& l) const {
    return log_scale ? l.lgint : std::pow(10.0, l.lgint);
  }
};

Scales scales_of(const std::vector<rotor::SpectralLine>& lines, const Picture& picture) {
  double lo = lines.front().frequency;
  double hi = lines.back().frequency;
  const double pad = std::max((hi - lo) * 0.03, 1.0);
  lo = picture.low.value_or(std::max(0.0, lo - pad));
  hi = picture.high.value_or(hi + pad);
  double strongest = lines.front().lgint;
  double weakest = strongest;
  for (const rotor::SpectralLine& l : lines) {
    strongest = std::max(strongest, l.lgint);
    weakest = std::min(weakest, l.lgint);
  }
  // Linear: intensity from 0 to a little above the strongest line. Log:
  // LGINT from the decade below the weakest to the one above the strongest.
  const double y_low = picture.log_scale ? std::floor(weakest) : 0.0;
  const double y_high = picture.log_scale ? std::max(std::ceil(strongest), y_low + 1)
                                          : std::pow(10.0, strongest) * 1.08;
  // GHz once the span reaches 10 GHz, so the tick labels stay short.
  return {lo, hi, y_low, y_high, picture.log_scale, hi - lo >= 1e4};
}

void write_axes(std::FILE* out) {
  std::fprintf(out,
               "<g stroke=\"black\" stroke-width=\"1\" fill=\"none\">"
               "<line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\"/>"
               "<line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\"/></g>\n",
               left, top + plot_h, left + plot_w, top + plot_h, left, top, left, top + plot_h);
}

// The frequency ticks, their labels and the axis's title.
void write_frequency_ticks(std::FILE* out, const Scales& s) {
  const double scale = s.ghz ? 1e-3 : 1.0;
  const double x_step = round_step((s.hi - s.lo) * scale, 8);
  for (double t = std::ceil(s.lo * scale / x_step) * x_step; t <= s.hi * scale + 1e-9 * x_step;
       t += x_step) {
    const double x = s.x_of(t / scale);
    std::fprintf(out,
                 "<line x1=\"%.2f\" y1=\"%g\" x2=\"%.2f\" y2=\"%g\" stroke=\"black\"/>"
                 "<text x=\"%.2f\" y=\"%g\" text-anchor=\"middle\">%s</text>\n",
                 x, top + plot_h, x, top + plot_h + 6, x, top + plot_h + 22,
                 tick_label(t, x_step).c_str());
  }
  std::fprintf(out, "<text x=\"%g\" y=\"%g\" text-anchor=\"middle\">frequency (%s)</text>\n",
               left + plot_w / 2, height - 14, s.ghz ? "GHz" : "MHz");
}

// The intensity ticks, as m x 10^e with the power of ten in the axis's
// title, or LGINT as it is, and the title.
void write_intensity_ticks(std::FILE* out, const Scales& s) {
  const double y_power = s.log_scale ? 0 : std::floor(std::log10(s.y_high));
  const double y_unit = std::pow(10.0, y_power);
  const double y_step = round_step((s.y_high - s.y_low) / y_unit, 5);
  for (double t = std::ceil(s.y_low / y_unit / y_step) * y_step;
       t <= s.y_high / y_unit + 1e-9 * y_step; t += y_step) {
    const double y = s.y_of(t * y_unit);
    std::fprintf(out,
                 "<line x1=\"%g\" y1=\"%.2f\" x2=\"%g\" y2=\"%.2f\" stroke=\"black\"/>"
                 "<text x=\"%g\" y=\"%.2f\" text-anchor=\"end\">%s</text>\n",
                 left - 6, y, left, y, left - 10, y + 4, tick_label(t, y_step).c_str());
  }
  if (s.log_scale) {
    std::fprintf(out,
                 "<text transform=\"translate(24 %g) rotate(-90)\" text-anchor=\"middle\">"
                 "log<tspan baseline-shift=\"sub\" font-size=\"10\">10</tspan> intensity "
                 "(nm<tspan baseline-shift=\"super\" font-size=\"10\">2</tspan> MHz)</text>\n",
                 top + plot_h / 2);
  } else {
    std::fprintf(out,
                 "<text transform=\"translate(24 %g) rotate(-90)\" text-anchor=\"middle\">"
                 "intensity (10<tspan baseline-shift=\"super\" font-size=\"10\">%g</tspan> "
                 "nm<tspan baseline-shift=\"super\" font-size=\"10\">2</tspan> MHz)</text>\n",
                 top + plot_h / 2, y_power);
  }
}

// The stick of a line.
void write_stick(std::FILE* out, const rotor::SpectralLine& l, const Scales& s) {
  std::fprintf(out, "<line class=\"stick\" x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n",
               s.x_of(l.frequency), top + plot_h, s.x_of(l.frequency), s.y_of(s.height_of(l)));
}

// The sticks, one per line, in a group for each type, or for each molecule
// of a picture of several.
void write_sticks(std::FILE* out, const std::vector<rotor::SpectralLine>& lines, const Scales& s,
                  const Picture& picture) {
  if (!picture.series.empty()) {
    for (std::size_t k = 0; k < picture.series_names.size(); ++k) {
      std::fprintf(out, "<g class=\"molecule\" stroke=\"%s\" stroke-width=\"1.2\">\n",
                   series_colour[k % std::size(series_colour)]);
      for (std::size_t i = 0; i < lines.size(); ++i) {
        if (static_cast<std::size_t>(picture.series[i]) == k) {
          write_stick(out, lines[i], s);
        }
      }
      std::fputs("</g>\n", out);
    }
    return;
  }
  for (int g = 0; g < 3; ++g) {
    std::fprintf(out, "<g class=\"%s\" stroke=\"%s\" stroke-width=\"1.2\">\n", type_name[g],
                 type_colour[g]);
    for (const rotor::SpectralLine& l : lines) {
      if (l.axis == g) {
        write_stick(out, l, s);
      }
    }
    std::fputs("</g>\n", out);
  }
}

// The five strongest lines, labelled above their sticks.
void write_labels(std::FILE* out, const std::vector<rotor::SpectralLine>& lines, const Scales& s,
                  const Picture& picture) {
  std::vector<Stick> sticks;
  sticks.reserve(lines.size());
  for (const rotor::SpectralLine& l : lines) {
    sticks.push_back({s.x_of(l.frequency), s.y_of(s.height_of(l))});
  }
  std::fputs(labels_svg(lines, sticks, picture).c_str(), out);
}

// The legend, of the types the dipole allows or the molecules of a picture
// of several, in the rows legend_box takes.
void write_legend(std::FILE* out, const Picture& picture) {
  const std::vector<LegendRow> rows = legend_rows(picture);
  const double x = legend_name_x(rows);
  double y = top + 12;
  for (const LegendRow& r : rows) {
    if (r.colour != nullptr) {
      std::fprintf(out,
                   "<line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" stroke=\"%s\" "
                   "stroke-width=\"3\"/>",
                   x - 30, y, x - 8, y, r.colour);
    }
    std::fprintf(out, "<text x=\"%g\" y=\"%g\">%s</text>\n", x, y + 4, xml_text(r.name).c_str());
    y += 18;
  }
}

}  // namespace

void write_spectrum_svg(const std::string& path, const std::vector<rotor::SpectralLine>& lines,
                        const Picture& picture) {
  OutputFile file(path);
  std::FILE* out = file.stream();
  write_title(out, picture);
  if (lines.empty()) {
    std::fprintf(out, "<text x=\"%g\" y=\"%g\" text-anchor=\"middle\">no lines</text>\n",
                 left + plot_w / 2, top + plot_h / 2);
  } else {
    const Scales scales = scales_of(lines, picture);
    write_axes(out);
    write_frequency_ticks(out, scales);
    write_intensity_ticks(out, scales);
    write_sticks(out, lines, scales, picture);
    write_labels(out, lines, scales, picture);
  }
  write_legend(out, picture);
  std::fputs("</svg>\n", out);
  file.close();
  file.commit();
}

}  // namespace app
