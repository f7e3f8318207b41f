#include "sites/horizon_file.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace tr {

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::optional<double> numberOf(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// The fields of a line split at commas, semicolons, tabs, blanks, `=` and
// `:`, empty ones dropped.
std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        const bool cut = i == line.size() || line[i] == ',' || line[i] == ';' || line[i] == '=' || line[i] == ':' ||
                         std::isspace(static_cast<unsigned char>(line[i]));
        if (!cut) continue;
        if (i > start) fields.push_back(line.substr(start, i - start));
        start = i + 1;
    }
    return fields;
}

bool labelIs(std::string_view field, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names) {
        if (field.size() != n.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < n.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(field[i])) == n[i];
        if (same) return true;
    }
    return false;
}

// The lines of `text`, ended by LF, CR LF or CR.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// PVGIS's azimuth (from south, west positive, -180..180) as ours.
double fromSouth(double a) { return a + 180.0; }

// Each point checked as it is read, so that the problem names its line.
std::string pointProblem(const HorizonPoint& p) {
    std::string problem;
    horizonProfileOf({p, {p.azimuth == 180.0 ? 0.0 : 180.0, 0.0}}, problem);
    return problem;
}

HorizonReading finish(std::vector<HorizonPoint> points, std::string form) {
    HorizonReading r;
    r.form = std::move(form);
    r.profile = horizonProfileOf(std::move(points), r.problem);
    return r;
}

HorizonReading failed(std::string problem) {
    HorizonReading r;
    r.problem = std::move(problem);
    return r;
}

HorizonReading parseJson(std::string_view text) {
    nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) return failed("not valid JSON");
    const nlohmann::json* list = nullptr;
    if (doc.is_object() && doc.contains("outputs") && doc["outputs"].is_object() &&
        doc["outputs"].contains("horizon_profile"))
        list = &doc["outputs"]["horizon_profile"];
    if (!list || !list->is_array()) return failed("no outputs.horizon_profile list (PVGIS horizon JSON)");
    std::vector<HorizonPoint> points;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& item = (*list)[i];
        const std::string where = fmt::format("horizon_profile entry {}", i + 1);
        if (!item.is_object() || !item.contains("A") || !item.contains("H_hor") || !item["A"].is_number() ||
            !item["H_hor"].is_number())
            return failed(where + ": needs numbers A and H_hor");
        const HorizonPoint p{fromSouth(item["A"].get<double>()), item["H_hor"].get<double>()};
        if (std::string problem = pointProblem(p); !problem.empty()) return failed(where + ": " + problem);
        points.push_back(p);
    }
    return finish(std::move(points), "PVGIS JSON");
}

// The azimuth and altitude of a table's line, labels dropped; the problem
// when it is not one.
std::optional<HorizonPoint> tablePoint(std::string_view line, std::string& problem) {
    std::vector<double> numbers;
    for (std::string_view f : fieldsOf(line)) {
        if (labelIs(f, {"az", "azimuth", "azi", "alt", "altitude", "elev", "elevation", "h"})) continue;
        const std::optional<double> v = numberOf(f);
        if (!v) {
            problem = fmt::format("\"{}\" is not a number", f);
            return std::nullopt;
        }
        numbers.push_back(*v);
    }
    if (numbers.size() != 2) {
        problem = fmt::format("needs an azimuth and an altitude, found {} numbers", numbers.size());
        return std::nullopt;
    }
    return HorizonPoint{numbers[0], numbers[1]};
}

HorizonReading parseLines(const std::vector<std::string_view>& lines) {
    // PVGIS CSV: the rows after the "A H_hor" heading, up to the first line
    // that is not one.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::vector<std::string_view> f = fieldsOf(lines[i]);
        if (f.size() < 2 || f[0] != "A" || f[1] != "H_hor") continue;
        std::vector<HorizonPoint> points;
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            const std::vector<std::string_view> row = fieldsOf(lines[j]);
            const std::optional<double> a = row.size() >= 2 ? numberOf(row[0]) : std::nullopt;
            const std::optional<double> h = row.size() >= 2 ? numberOf(row[1]) : std::nullopt;
            if (!a || !h) break;
            const HorizonPoint p{fromSouth(*a), *h};
            if (std::string problem = pointProblem(p); !problem.empty())
                return failed(fmt::format("line {}: {}", j + 1, problem));
            points.push_back(p);
        }
        return finish(std::move(points), "PVGIS CSV");
    }
    std::vector<HorizonPoint> points;
    bool first = true;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        line = trimmed(line);
        if (line.empty()) continue;
        std::string problem;
        const std::optional<HorizonPoint> p = tablePoint(line, problem);
        // The first line may be a heading ("azimuth,altitude").
        const bool heading = first && !p && !std::isdigit(static_cast<unsigned char>(line.front())) &&
                             line.front() != '-' && line.front() != '+' && line.front() != '.';
        first = false;
        if (heading) continue;
        if (!p) return failed(fmt::format("line {}: {}", i + 1, problem));
        if (problem = pointProblem(*p); !problem.empty()) return failed(fmt::format("line {}: {}", i + 1, problem));
        points.push_back(*p);
    }
    return finish(std::move(points), "table");
}

}  // namespace

HorizonReading parseHorizon(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const std::string_view body = trimmed(text);
    if (!body.empty() && body.front() == '{') return parseJson(body);
    return parseLines(linesOf(text));
}

HorizonReading parseInlineHorizon(std::string_view text) {
    if (text.size() > largestInlineHorizon)
        return failed(fmt::format("larger than {} bytes; a profile given inline is at most {} points", largestInlineHorizon,
                                  mostInlineHorizonPoints));
    std::vector<HorizonPoint> points;
    std::size_t start = 0;
    for (std::size_t number = 1; start <= text.size(); ++number) {
        std::size_t end = text.find(',', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view item = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (item.empty() && end == text.size() && number > 1) break;  // a trailing comma
        if (number > mostInlineHorizonPoints)
            return failed(fmt::format("more than {} points", mostInlineHorizonPoints));
        const std::string where = fmt::format("point {}", number);
        const std::size_t colon = item.find(':');
        const std::optional<double> a =
            colon == std::string_view::npos ? std::nullopt : numberOf(trimmed(item.substr(0, colon)));
        const std::optional<double> h =
            colon == std::string_view::npos ? std::nullopt : numberOf(trimmed(item.substr(colon + 1)));
        if (!a || !h) return failed(fmt::format("{}: \"{}\" is not azimuth:altitude in degrees", where, item));
        const HorizonPoint p{*a, *h};
        if (std::string problem = pointProblem(p); !problem.empty()) return failed(where + ": " + problem);
        points.push_back(p);
    }
    return finish(std::move(points), "inline");
}

HorizonReading horizonOfPoints(std::vector<HorizonPoint> points) {
    for (std::size_t i = 0; i < points.size(); ++i)
        if (std::string problem = pointProblem(points[i]); !problem.empty())
            return failed(fmt::format("point {}: {}", i + 1, problem));
    return finish(std::move(points), "points");
}

HorizonReading readHorizonFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return failed(fmt::format("{}: cannot be read", path));
    std::string text;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > largestHorizonFile)
            return failed(fmt::format("{}: larger than {} bytes; a horizon profile is a few hundred points", path,
                                      largestHorizonFile));
    }
    if (in.bad()) return failed(fmt::format("{}: cannot be read", path));
    HorizonReading r = parseHorizon(text);
    if (!r.problem.empty()) r.problem = path + ": " + r.problem;
    return r;
}

}  // namespace tr
