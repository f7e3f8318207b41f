#include "output/report_output.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <tuple>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "text/json_text.h"
#include "civil_time/gregorian_adoption.h"
#include "output/report_calendar.h"
#include "output/report_fields.h"

#include "text/csv_records.h"
#include "model/planet.h"
#include "numeric/fatal_error.h"
#include "contact/event_kind.h"
#include "contact/utc.h"

namespace tr {

namespace {


nlohmann::json textOrNull(const std::string& s) { return s.empty() ? nlohmann::json(nullptr) : nlohmann::json(s); }

// The prose of the text's heading is wrapped at this width.
constexpr std::size_t proseWidth = 78;

// `paragraph` broken into lines of at most proseWidth characters at its
// blanks, each line ended.
std::string wrapped(std::string_view paragraph) {
    std::string out, line;
    std::size_t at = 0;
    while (at < paragraph.size()) {
        const std::size_t end = std::min(paragraph.find(' ', at), paragraph.size());
        const std::string_view word = paragraph.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        if (!line.empty() && line.size() + 1 + word.size() > proseWidth) {
            out += line + "\n";
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
    }
    return line.empty() ? out : out + line + "\n";
}

bool sunriseRule(const MinimumAltitude& m) { return m.asked == 0.0; }

// "10 degrees": the minimum altitude as asked.
std::string minAltitudeWords(const MinimumAltitude& m) { return numberText(m.asked) + " degrees"; }

// The times of a site's events and crossings, from 0h UT of the element
// set's day, each read from its field once.
struct SiteTimes {
    std::array<Tenths, 5> events;
    std::optional<Tenths> sunrise, sunset, risesAbove, setsBelow;
};
SiteTimes siteTimes(const TransitContext& t, const SitePlan& p) {
    SiteTimes times;
    for (int i = 0; i < 5; ++i) times.events[i] = sinceDayStart(p.events[i].result.utc);
    const auto at = [&](const std::optional<double>& hours) -> std::optional<Tenths> {
        if (!hours) return std::nullopt;
        return sinceDayStart(utcOf(t.elements, *hours));
    };
    times.sunrise = at(p.sunrise);
    times.sunset = at(p.sunset);
    times.risesAbove = at(p.risesAbove);
    times.setsBelow = at(p.setsBelow);
    return times;
}

// `text` padded with blanks after it to `width` characters.
void appendLeft(std::string& out, std::string_view text, std::size_t width) {
    out.append(text);
    if (text.size() < width) out.append(width - text.size(), ' ');
}
// A field's text with blanks before it to `width` characters.
void appendRightField(std::string& out, ReportField field, double value, std::size_t width) {
    const std::size_t start = out.size();
    appendFieldText(out, field, value);
    const std::size_t n = out.size() - start;
    if (n < width) out.insert(start, width - n, ' ');
}

// "10 degrees": the minimum altitude as asked.
void appendMinAltitudeWords(std::string& out, const MinimumAltitude& m) {
    appendNumberText(out, m.asked);
    out += " degrees";
}

// The instant the site's clock is named at: its greatest transit; empty
// after a fault or with the dates unknown.
std::optional<Instant> clockInstant(const TransitContext& t, const SiteOutcome& s) {
    if (!s.plan) return std::nullopt;
    return reportInstant(t, s.plan->events[2].result.utc);
}

// A time of the plan (hours from t0) in UTC, and in the site's clock
// after two blanks.
void appendPlanTime(std::string& out, const TransitContext& t, const SiteOutcome& s, double hours, bool local) {
    const Tenths at = sinceDayStart(utcOf(t.elements, hours));
    appendUtcText(out, t, at);
    if (local && s.zone && t.day) {
        out += "  ";
        appendLocalText(out, t, s.zone, at);
    }
}

// What the text says of the Sun against the horizon profile: the time
// visible, the intervals and each event.
void appendTextHorizon(std::string& out, const TransitContext& t, const SiteOutcome& s, const SitePlan& p,
                       const HorizonView& h) {
    out += "  horizon profile ";
    out += s.horizonFile;
    if (p.visibility == Visibility::noTransit) {
        out += '\n';
        return;
    }
    out += ": the Sun clear of it for ";
    appendHoursMinutesSecondsText(out, h.visibleSeconds);
    out += h.visible.empty() ? "\n" : ", from - to:\n";
    for (const SunInterval& v : h.visible) {
        out += "    ";
        appendPlanTime(out, t, s, v.from, true);
        out += v.from == p.events[0].solution.t ? " (I)" : " (emerges)";
        out += "  -  ";
        appendPlanTime(out, t, s, v.to, true);
        out += v.to == p.events[4].solution.t ? " (IV)\n" : " (goes behind)\n";
    }
    out += "  skyline at the Sun's azimuth:";
    for (int i = 0; i < 5; ++i) {
        if (!p.events[i].solution.converged) continue;
        out += ' ';
        out += eventName(allEvents[i]);
        out += ' ';
        appendFieldText(out, ReportField::angle, h.horizonAltitude[i]);
        out += h.seen[i] ? " seen" : " behind";
        if (i < 4) out += ',';
    }
    if (out.back() == ',') out.pop_back();
    out += '\n';
}

// ",country,calendar,civil_date" of a CSV row; the last two empty without
// a time.
void appendCsvCivil(std::string& out, const TransitContext& t, const SiteOutcome& s, const std::optional<Tenths>& at) {
    out += ',';
    appendCsvField(out, s.siteSpec.country);
    out += ',';
    if (!at || !t.day) {
        out += ',';
        return;
    }
    const CivilTexts c = civilTextsAt(t, s, *at);
    out += c.calendar;
    out += ',';
    out += c.date;
}

void appendTextSite(std::string& out, const TransitContext& t, const SiteOutcome& s) {
    out.append(siteLabel(s));
    if (s.zone) {
        out += "; time zone ";
        const std::optional<Instant> at = clockInstant(t, s);
        if (at) appendClockWordsAt(out, *s.zone, *at);
        else out += s.zone->name;
    }
    out += '\n';
    if (!s.siteSpec.place.empty()) {
        out += "  place: ";
        out += s.siteSpec.place;
        out += '\n';
    }
    out += "  latitude ";
    appendCoordinateText(out, s.siteSpec.latitude);
    out += ", longitude ";
    appendCoordinateText(out, s.siteSpec.eastLongitude);
    out += " (north and east positive), height ";
    appendNumberText(out, s.siteSpec.height);
    out += " m\n  the dialogue's (west-positive) longitude ";
    appendCoordinateText(out, -s.siteSpec.eastLongitude);
    out += '\n';
    if (t.civilDates && t.day && s.plan) {
        // The day of greatest transit on the site's clock.
        out += "  civil date: ";
        out += civilDateWords(localDayAt(t, s.zone, sinceDayStart(s.plan->events[2].result.utc)), s.siteSpec.country);
        out += " (";
        out += civilReckoningWords(s.siteSpec.country);
        out += ")\n";
    }
    if (!s.plan) {
        out += "  ";
        out += errorText(s.fault);
        out += "\n\n";
        return;
    }
    const SitePlan& p = *s.plan;
    const SiteTimes times = siteTimes(t, p);
    out += "  visibility: ";
    out += visibilityName(p.visibility);
    out += '\n';
    const auto timeLine = [&](const auto& label, Tenths at) {
        out += "  ";
        label();
        out += ": ";
        appendUtcText(out, t, at);
        if (s.zone && t.day) {
            out += "  ";
            appendLocalText(out, t, s.zone, at);
        }
        out += '\n';
    };
    if (times.sunrise) timeLine([&] { out += "sunrise during the transit"; }, *times.sunrise);
    if (times.sunset) timeLine([&] { out += "sunset during the transit"; }, *times.sunset);
    const bool rule = sunriseRule(p.minAltitude);
    if (!rule) {
        const auto crossing = [&](std::string_view words) {
            return [&out, &p, words] {
                out += words;
                appendMinAltitudeWords(out, p.minAltitude);
            };
        };
        if (times.risesAbove) timeLine(crossing("the Sun rises above "), *times.risesAbove);
        if (times.setsBelow) timeLine(crossing("the Sun sinks below "), *times.setsBelow);
    }
    if (p.visibility != Visibility::noTransit) {
        out += "  visible for ";
        appendHoursMinutesSecondsText(out, p.visibleSeconds);
        out += " of the ";
        appendHoursMinutesSecondsText(out, p.transitSeconds);
        out += " from I to IV";
        if (!rule) {
            out += ", the Sun above ";
            appendMinAltitudeWords(out, p.minAltitude);
        }
        out += '\n';
    }
    if (s.horizonView) appendTextHorizon(out, t, s, p, *s.horizonView);
    const std::size_t utcWidth = t.day ? 22 : 18;
    const std::size_t localWidth = s.zone && t.day ? 29 : 0;
    const std::string sigma = deltaTSigmaText(t);
    const std::string plusMinus = sigma.empty() ? "" : " +- " + sigma + " s";
    out += "  event     ";
    appendLeft(out, "utc" + plusMinus, utcWidth);
    out += ' ';
    appendLeft(out, localWidth ? "local" + plusMinus : "", localWidth);
    out += "     D(\")   P(o)   V(o)  ALT(o)  AZ(o)  sun\n";
    for (int i = 0; i < 5; ++i) {
        const EventPlan& ev = p.events[i];
        out += "  ";
        appendLeft(out, eventName(allEvents[i]), 9);
        out += ' ';
        if (!ev.solution.converged) {
            // The solver's last iterate is no moment of the transit: no
            // time and nothing measured at it.
            out += "no such contact from this site (not converged)\n";
            continue;
        }
        std::size_t start = out.size();
        appendUtcText(out, t, times.events[i]);
        if (out.size() - start < utcWidth) out.append(utcWidth - (out.size() - start), ' ');
        out += ' ';
        start = out.size();
        appendLocalText(out, t, s.zone, times.events[i]);
        if (out.size() - start < localWidth) out.append(localWidth - (out.size() - start), ' ');
        appendRightField(out, ReportField::distance, ev.result.distance, 9);
        out += ' ';
        appendRightField(out, ReportField::angle, ev.result.positionAngle, 6);
        out += ' ';
        appendRightField(out, ReportField::angle, ev.vertexAngle, 6);
        out += ' ';
        appendRightField(out, ReportField::angle, ev.sunAltitude, 7);
        out += ' ';
        appendRightField(out, ReportField::angle, ev.sunAzimuth, 6);
        out += ev.sunUp ? "  up\n" : "  down\n";
    }
    out += '\n';
}

void appendCsvSite(std::string& out, const TransitContext& t, const SiteOutcome& s) {
    // The site's own columns, the same on each of its rows, formed once
    // at the start of the site's text and copied into each row: the
    // first four, the west longitude and zone, the sunrise and sunset, and
    // those at the row's end.
    const std::size_t leadStart = out.size();
    appendCsvField(out, s.siteSpec.name);
    out += ',';
    appendCoordinateText(out, s.siteSpec.latitude);
    out += ',';
    appendCoordinateText(out, s.siteSpec.eastLongitude);
    out += ',';
    appendNumberText(out, s.siteSpec.height);
    const std::size_t leadLength = out.size() - leadStart;
    const std::size_t westStart = out.size();
    out += ',';
    appendCoordinateText(out, -s.siteSpec.eastLongitude);
    out += ',';
    if (s.zone) appendCsvField(out, zoneField(t, s));
    const std::size_t westLength = out.size() - westStart;
    if (!s.plan) {
        // lead,,,,,,,,,,,,west,zone,,,error,,,,,,,,,,,
        const std::string west = out.substr(westStart, westLength);
        out.resize(westStart);
        out += ",,,,,,,,,,,";
        out += west;
        out += ",,,";
        appendCsvField(out, errorText(s.fault));
        out += ",,,,,,,,,,,";
        if (t.civilDates) appendCsvCivil(out, t, s, std::nullopt);
        out += '\n';
        return;
    }
    const SitePlan& p = *s.plan;
    const SiteTimes times = siteTimes(t, p);
    const auto utcOrNothing = [&](const std::optional<Tenths>& at) {
        out += ',';
        if (at) appendUtcText(out, t, *at);
    };
    const auto localOrNothing = [&](const std::optional<Tenths>& at) {
        out += ',';
        if (at) appendLocalText(out, t, s.zone, *at);
    };
    const std::size_t riseStart = out.size();
    utcOrNothing(times.sunrise);
    utcOrNothing(times.sunset);
    const std::size_t riseLength = out.size() - riseStart;
    const std::size_t endStart = out.size();
    localOrNothing(times.sunrise);
    localOrNothing(times.sunset);
    out += ',';
    out += deltaTSigmaText(t);
    out += ',';
    appendNumberText(out, p.minAltitude.asked);
    utcOrNothing(times.risesAbove);
    utcOrNothing(times.setsBelow);
    localOrNothing(times.risesAbove);
    localOrNothing(times.setsBelow);
    out += ',';
    appendDurationSeconds(out, p);
    out += ',';
    appendSecondsText(out, p.visibleSeconds);
    const std::size_t endLength = out.size() - endStart;
    const std::size_t rowsStart = out.size();
    for (int i = 0; i < 5; ++i) {
        const EventPlan& ev = p.events[i];
        out.append(out, leadStart, leadLength);
        out += ',';
        out += visibilityName(p.visibility);
        out += ',';
        out += eventName(allEvents[i]);
        if (!ev.solution.converged) {
            // No such contact: its time and what was taken at it left
            // empty, the columns kept.
            out += ",,,,,,,,,false";
            out.append(out, westStart, westLength);
            out.append(out, riseStart, riseLength);
            out += ",,";
            out.append(out, endStart, endLength);
            if (t.civilDates) appendCsvCivil(out, t, s, std::nullopt);
            out += '\n';
            continue;
        }
        out += ',';
        appendUtcText(out, t, times.events[i]);
        out += ',';
        appendLocalText(out, t, s.zone, times.events[i]);
        out += ',';
        appendFieldText(out, ReportField::distance, ev.result.distance);
        out += ',';
        appendFieldText(out, ReportField::angle, ev.result.positionAngle);
        out += ',';
        appendFieldText(out, ReportField::angle, ev.vertexAngle);
        out += ',';
        appendFieldText(out, ReportField::angle, ev.sunAltitude);
        out += ',';
        appendFieldText(out, ReportField::angle, ev.sunAzimuth);
        out += ev.sunUp ? ",true" : ",false";
        out += ev.solution.converged ? ",true" : ",false";
        out.append(out, westStart, westLength);
        out.append(out, riseStart, riseLength);
        out += ",,";
        appendFieldText(out, ReportField::angle, ev.sunGeometricAltitude);
        out.append(out, endStart, endLength);
        if (t.civilDates) appendCsvCivil(out, t, s, times.events[i]);
        out += '\n';
    }
    out.erase(leadStart, rowsStart - leadStart);
}

}  // namespace

void appendHorizonVisibleSeconds(std::string& out, const SitePlan& p, const HorizonView& h) {
    if (p.visibility != Visibility::noTransit) appendSecondsText(out, h.visibleSeconds);
}

void appendHorizonIntervals(std::string& out, const TransitContext& t, const HorizonView& h) {
    for (std::size_t k = 0; k < h.visible.size(); ++k) {
        if (k) out += ';';
        appendUtcText(out, t, sinceDayStart(utcOf(t.elements, h.visible[k].from)));
        out += '/';
        appendUtcText(out, t, sinceDayStart(utcOf(t.elements, h.visible[k].to)));
    }
}

namespace {

// The horizon's columns at the end of each of the site's rows from
// `start` (one an event; after a fault the one row, with them empty): the
// skyline's altitude at the Sun's azimuth and whether the Sun is clear of
// it, then the site's time clear of it and its intervals ("from/to" in
// UTC, separated by semicolons).
void appendCsvHorizon(std::string& out, std::size_t start, const TransitContext& t, const SiteOutcome& s) {
    std::string rows = out.substr(start);
    out.resize(start);
    std::string site;
    if (s.horizonView && s.plan) {
        const HorizonView& h = *s.horizonView;
        site += ',';
        appendHorizonVisibleSeconds(site, *s.plan, h);
        site += ',';
        std::string intervals;
        appendHorizonIntervals(intervals, t, h);
        appendCsvField(site, intervals);
    } else {
        site = ",,";  // the time clear and the intervals, empty
    }
    std::size_t from = 0;
    for (int i = 0; from < rows.size(); ++i) {
        const std::size_t end = rows.find('\n', from);
        if (end == std::string::npos) break;
        out.append(rows, from, end - from);
        out += ',';
        if (s.horizonView && s.plan && i < 5 && s.plan->events[i].solution.converged) {
            appendFieldText(out, ReportField::angle, s.horizonView->horizonAltitude[i]);
            out += s.horizonView->seen[i] ? ",true" : ",false";
        } else {
            out += ',';
        }
        out += site;
        out += '\n';
        from = end + 1;
    }
}

// A field's text as the number it reads as.
void appendJsonField(std::string& out, ReportField field, double value) {
    char text[64];
    std::string scratch;
    const std::size_t start = out.size();
    appendFieldText(out, field, value);
    const std::size_t length = out.size() - start;
    if (length >= sizeof text) {  // never: a field's text is short
        scratch.assign(out, start, length);
        out.resize(start);
        appendJsonDecimal(out, scratch);
        return;
    }
    out.copy(text, length, start);
    out.resize(start);
    appendJsonDecimal(out, std::string_view(text, length));
}

// "key":"utc text","local key":"local text" or null.
void appendJsonTimes(std::string& out, const TransitContext& t, const std::optional<TimeZone>& zone,
                     const std::optional<Tenths>& at, std::string_view utcKey, std::string_view localKey) {
    out += utcKey;
    if (at) {
        out += '"';
        appendUtcText(out, t, *at);
        out += '"';
    } else {
        out += "null";
    }
    out += localKey;
    if (at && zone && t.day) {
        out += '"';
        appendLocalText(out, t, zone, *at);
        out += '"';
    } else {
        out += "null";
    }
}

// ,"horizon":{...}: the Sun against the horizon profile.
void appendJsonHorizon(std::string& out, const TransitContext& t, const SiteOutcome& s, const SitePlan& p,
                       const HorizonView& h) {
    out += ",\"horizon\":{\"file\":";
    appendJsonString(out, s.horizonFile);
    out += ",\"visible_duration_s\":";
    if (p.visibility == Visibility::noTransit) {
        out += "null";
    } else {
        std::string text;
        appendSecondsText(text, h.visibleSeconds);
        appendJsonDecimal(out, text);
    }
    out += ",\"intervals\":[";
    for (std::size_t k = 0; k < h.visible.size(); ++k) {
        const SunInterval& v = h.visible[k];
        out += k == 0 ? "{" : ",{";
        appendJsonTimes(out, t, s.zone, sinceDayStart(utcOf(t.elements, v.from)), "\"from\":", ",\"from_local\":");
        appendJsonTimes(out, t, s.zone, sinceDayStart(utcOf(t.elements, v.to)), ",\"to\":", ",\"to_local\":");
        out += v.from == p.events[0].solution.t ? ",\"from_event\":\"I\"" : ",\"from_event\":null";
        out += v.to == p.events[4].solution.t ? ",\"to_event\":\"IV\"}" : ",\"to_event\":null}";
    }
    out += "],\"events\":[";
    for (int i = 0; i < 5; ++i) {
        out += i == 0 ? "{\"event\":\"" : ",{\"event\":\"";
        out += eventName(allEvents[i]);
        out += "\",\"horizon_altitude_deg\":";
        const bool converged = p.events[i].solution.converged;
        if (converged) appendJsonField(out, ReportField::angle, h.horizonAltitude[i]);
        else out += "null";
        out += !converged ? ",\"seen\":null}" : h.seen[i] ? ",\"seen\":true}" : ",\"seen\":false}";
    }
    out += "]}";
}

void appendJsonSite(std::string& out, const TransitContext& t, const SiteOutcome& s) {
    out += "{\"name\":";
    appendJsonString(out, s.siteSpec.name);
    out += ",\"latitude\":";
    appendJsonNumber(out, coordinateValue(s.siteSpec.latitude));
    out += ",\"longitude\":";
    appendJsonNumber(out, coordinateValue(s.siteSpec.eastLongitude));
    out += ",\"longitude_west\":";
    appendJsonNumber(out, coordinateValue(-s.siteSpec.eastLongitude));
    out += ",\"height\":";
    appendJsonNumber(out, s.siteSpec.height);
    out += ",\"time_zone\":";
    if (s.zone) appendJsonString(out, zoneField(t, s));
    else out += "null";
    if (t.civilDates) {
        out += ",\"country\":";
        if (s.siteSpec.country.empty()) out += "null";
        else appendJsonString(out, s.siteSpec.country);
    }
    if (!s.plan) {
        out += ",\"error\":{\"number\":";
        out += std::to_string(s.fault.errorNumber);
        out += ",\"meaning\":";
        appendJsonString(out, err::faultMeaning(s.fault.errorNumber));
        out += ",\"program_counter\":";
        out += std::to_string(s.fault.programCounter);
        out += "}}";
        return;
    }
    const SitePlan& p = *s.plan;
    const SiteTimes times = siteTimes(t, p);
    out += ",\"visibility\":\"";
    out += visibilityName(p.visibility);
    out += '"';
    appendJsonTimes(out, t, s.zone, times.sunrise, ",\"sunrise\":", ",\"sunrise_local\":");
    appendJsonTimes(out, t, s.zone, times.sunset, ",\"sunset\":", ",\"sunset_local\":");
    appendJsonTimes(out, t, s.zone, times.risesAbove, ",\"min_altitude_rise\":", ",\"min_altitude_rise_local\":");
    appendJsonTimes(out, t, s.zone, times.setsBelow, ",\"min_altitude_set\":", ",\"min_altitude_set_local\":");
    out += ",\"duration_s\":";
    if (p.visibility == Visibility::noTransit) {
        out += "null";
    } else {
        std::string text;
        appendSecondsText(text, p.transitSeconds);
        appendJsonDecimal(out, text);
    }
    out += ",\"visible_duration_s\":";
    std::string visible;
    appendSecondsText(visible, p.visibleSeconds);
    appendJsonDecimal(out, visible);
    // Delta-T's uncertainty, the same in every event.
    const std::string sigmaText = deltaTSigmaText(t);
    std::string sigma;
    if (sigmaText.empty()) sigma = "null";
    else appendJsonDecimal(sigma, sigmaText);
    out += ",\"events\":[";
    using namespace std::string_view_literals;
    for (int i = 0; i < 5; ++i) {
        const EventPlan& ev = p.events[i];
        out += i == 0 ? "{\"event\":\"" : ",{\"event\":\"";
        out += eventName(allEvents[i]);
        out += '"';
        if (!ev.solution.converged) {
            // No such contact: null for its time and what was taken at it.
            out += t.civilDates ? ",\"utc\":null,\"local\":null,\"calendar\":null,\"civil_date\":null,\"delta_t_sigma_s\":"
                                : ",\"utc\":null,\"local\":null,\"delta_t_sigma_s\":";
            out += sigma;
            out += ",\"distance_arcsec\":null,\"position_angle_deg\":null,\"vertex_angle_deg\":null,"
                   "\"sun_altitude_deg\":null,\"sun_geometric_altitude_deg\":null,\"sun_azimuth_deg\":null,"
                   "\"sun_up\":null,\"converged\":false}";
            continue;
        }
        appendJsonTimes(out, t, s.zone, times.events[i], ",\"utc\":", ",\"local\":");
        if (t.civilDates) {
            if (t.day) {
                const CivilTexts c = civilTextsAt(t, s, times.events[i]);
                out += ",\"calendar\":\"";
                out += c.calendar;
                out += "\",\"civil_date\":\"";
                out += c.date;
                out += '"';
            } else {
                out += ",\"calendar\":null,\"civil_date\":null";
            }
        }
        out += ",\"delta_t_sigma_s\":";
        out += sigma;
        for (const auto& [key, field, value] :
             {std::tuple{",\"distance_arcsec\":"sv, ReportField::distance, ev.result.distance},
              std::tuple{",\"position_angle_deg\":"sv, ReportField::angle, ev.result.positionAngle},
              std::tuple{",\"vertex_angle_deg\":"sv, ReportField::angle, ev.vertexAngle},
              std::tuple{",\"sun_altitude_deg\":"sv, ReportField::angle, ev.sunAltitude},
              std::tuple{",\"sun_geometric_altitude_deg\":"sv, ReportField::angle, ev.sunGeometricAltitude},
              std::tuple{",\"sun_azimuth_deg\":"sv, ReportField::angle, ev.sunAzimuth}}) {
            out += key;
            appendJsonField(out, field, value);
        }
        out += ev.sunUp ? ",\"sun_up\":true" : ",\"sun_up\":false";
        out += ev.solution.converged ? ",\"converged\":true}" : ",\"converged\":false}";
    }
    out += ']';
    if (s.horizonView) appendJsonHorizon(out, t, s, p, *s.horizonView);
    out += '}';
}

// The text's heading after its title line.
std::string textNotes(const TransitContext& t) {
    std::string notes = std::string(eyeSafetyLine) + "\n";
    if (t.day && yearOf(t.day->day, t.day->calendar) < 1)
        notes += "The year " + yearText(yearOf(t.day->day, t.day->calendar)) +
                 ": years before 1 are astronomical, 0 is 1 BCE.\n";
    if (t.row && t.row->kind == TransitKind::partialFromEarth)
        notes += "Seen only from part of the Earth: from the Earth's centre, and from most sites\n"
                 "(no-transit), the planet passes just outside the Sun's limb.\n";
    std::string legend =
        "Times UTC. D: the distance of the centres; P: the position angle from north through east; V: the vertex "
        "angle from the Sun's zenith point through east; ALT: the Sun's altitude, refracted (geometric where the Sun "
        "is more than 1 degree below the horizon); AZ: its azimuth from north through east; ";
    if (sunriseRule(t.minAltitude))
        legend += "sun up: the upper limb above the horizon (the centre's geocentric altitude above -0.833 degrees).";
    else
        legend += "sun up: the Sun's centre above " + minAltitudeWords(t.minAltitude) +
                  " (--min-altitude; apparent, refracted as ALT is), which the visibility and the time visible "
                  "follow too.";
    notes += wrapped(legend);
    if (!deltaTSigmaText(t).empty())
        notes += wrapped("+- beside utc and local: Delta-T's uncertainty, by which the contacts' times may be off "
                         "(the Sun's rising and setting hardly move with it).");
    return notes + "\n";
}

}  // namespace

CivilTexts civilTextsAt(const TransitContext& t, const SiteOutcome& s, Tenths since) {
    const CivilDay c = civilDayAt(t, s.zone, s.siteSpec.country, since);
    return {calendarWord(c.calendar), isoDate(c.day, c.calendar)};
}

void appendDurationSeconds(std::string& out, const SitePlan& p) {
    if (p.visibility != Visibility::noTransit) appendSecondsText(out, p.transitSeconds);
}

std::string_view zoneField(const TransitContext& t, const SiteOutcome& s) {
    const std::optional<Instant> at = clockInstant(t, s);
    return at ? clockNameAt(*s.zone, *at) : std::string_view(s.zone->name);
}

std::string reportOpening(const TransitContext& t, OutputFormat f) {
    const ElementSet& e = t.elements;
    const std::string date = t.day ? isoDate(t.day->day, t.day->calendar) : "";
    const std::string calendar = t.day ? std::string(calendarWord(t.day->calendar)) : "";
    switch (f) {
        case OutputFormat::text: {
            std::string s = fmt::format("TRANSIT OF {} ON {} ({}", planetHeadingName(planetOf(e)), e.dateText, t.code);
            s += t.day ? fmt::format(", {} {} UT", calendarProperName(t.day->calendar), date)
                       : std::string(", dates unknown: times are given in days from the element file's day");
            s += fmt::format("), Delta-T {:.1f} s{}\n", e.deltaT, t.deltaTReplaced ? " (given by --delta-t)" : "");
            return s + textNotes(t);
        }
        case OutputFormat::csv:
            return "name,latitude,longitude,height,visibility,event,utc,local,distance_arcsec,position_angle_deg,"
                   "vertex_angle_deg,sun_altitude_deg,sun_azimuth_deg,sun_up,converged,longitude_west,time_zone,"
                   "sunrise,sunset,error,sun_geometric_altitude_deg,sunrise_local,sunset_local,delta_t_sigma_s,"
                   "min_altitude_deg,min_altitude_rise,min_altitude_set,min_altitude_rise_local,"
                   "min_altitude_set_local,duration_s,visible_duration_s" +
                   std::string(t.civilDates ? ",country,calendar,civil_date" : "") +
                   std::string(t.horizon || t.siteHorizons ? ",horizon_altitude_deg,sun_clear_of_horizon,horizon_visible_duration_s,"
                                           "horizon_intervals\n"
                                         : "\n");
        case OutputFormat::json: {
            nlohmann::ordered_json j;
            j["code"] = t.code;
            j["planet"] = planetWord(planetOf(e));
            j["date_text"] = e.dateText;
            j["date"] = textOrNull(date);
            j["calendar"] = textOrNull(calendar);
            // As the index writes it (list --format json), where the
            // transit has its row and the value is not given.
            j["delta_t_s"] = t.row && !t.deltaTReplaced && !t.row->deltaT.empty() ? jsonDecimalOrNull(t.row->deltaT)
                                                                                 : nlohmann::ordered_json(e.deltaT);
            j["delta_t_given"] = t.deltaTReplaced;
            j["delta_t_sigma_s"] = jsonDecimalOrNull(deltaTSigmaText(t));
            j["kind"] = t.row ? nlohmann::ordered_json(transitKindWord(t.row->kind)) : nlohmann::ordered_json(nullptr);
            j["time_zone"] = t.zone ? nlohmann::ordered_json(t.zone->name) : nlohmann::ordered_json(nullptr);
            j["min_altitude_deg"] = t.minAltitude.asked + 0.0;
            return "{\"transit\": " + jsonText(j) + ",\n\"sites\": [\n";
        }
        case OutputFormat::ics: return calendarOpening();
    }
    return {};
}

void appendSiteReport(std::string& out, const TransitContext& t, const SiteOutcome& s, OutputFormat f) {
    switch (f) {
        case OutputFormat::text: return appendTextSite(out, t, s);
        case OutputFormat::csv: {
            const std::size_t start = out.size();
            appendCsvSite(out, t, s);
            if (t.horizon || t.siteHorizons) appendCsvHorizon(out, start, t, s);
            return;
        }
        case OutputFormat::json: return appendJsonSite(out, t, s);
        case OutputFormat::ics: out += calendarEvent(t, s); return;
    }
}

std::string_view siteSeparator(OutputFormat f) { return f == OutputFormat::json ? ",\n" : ""; }

std::string siteReport(const TransitContext& t, const SiteOutcome& s, OutputFormat f, bool first) {
    std::string out(first ? "" : siteSeparator(f));
    appendSiteReport(out, t, s, f);
    return out;
}

std::string eventUtcText(const TransitContext& t, const EventPlan& ev) {
    std::string out;
    appendUtcText(out, t, sinceDayStart(ev.result.utc));
    return out;
}

std::string reportClosing(OutputFormat f) {
    switch (f) {
        case OutputFormat::text:
        case OutputFormat::csv: return {};
        case OutputFormat::json: return "\n]}\n";
        case OutputFormat::ics: return calendarClosing();
    }
    return {};
}

}  // namespace tr
