#include "output/list_output.h"

#include <cstdlib>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "text/json_text.h"

#include "text/csv_records.h"

namespace tr {

namespace {

constexpr const char* timeNames[] = {"contact_i", "contact_ii", "greatest", "contact_iii", "contact_iv"};

// "11:12:17.5", with " (-1 d)" or " (+1 d)" for a time on another day than
// the row's date.
std::string timeOfRow(const IndexRow& r, const std::string& iso) {
    const std::size_t t = iso.find('T');
    if (t == std::string::npos || iso.size() < t + 3) return iso.empty() ? "-" : iso;
    const auto day = parseIsoDate(std::string_view(iso).substr(0, t), r.calendar);
    std::string s = iso.substr(t + 1, iso.size() - t - 2);
    if (day && *day != r.day) s += fmt::format(" ({:+d} d)", (*day - r.day).count());
    return s;
}

// Wide enough for the ten millennia: "m-4991", "-4991-09-28",
// "150240.8 +- 3710".
constexpr const char* textRowLayout =
    "{:<6} {:<5} {:<7} {:<11} {:<9} {:<16}  {:<19} {:<19} {:<19} {:<19} {:<19} {:>9}  {}\n";

// A text row ended, for a year before 1 with the historians' year beside
// the astronomical one at its end: "  -1998 (1999 BCE)".
std::string endedRow(std::string line, const IndexRow& r) {
    if (r.year >= 1) return line;
    line.pop_back();
    return line + "  " + yearText(r.year) + "\n";
}

}  // namespace

std::string listOpening(OutputFormat f) {
    switch (f) {
        case OutputFormat::text:
            return fmt::format(textRowLayout, "code", "short", "planet", "date", "calendar", "delta-T (s)", "I (UT)",
                               "II (UT)", "greatest (UT)", "III (UT)", "IV (UT)", "least (\")", "kind");
        case OutputFormat::csv: return std::string(indexHeader) + "\n";
        case OutputFormat::json: return "{\"transits\": [";
        case OutputFormat::ics: break;  // not a form of the list (outputFormatNames)
    }
    return {};
}

std::string listRow(const IndexRow& r, OutputFormat f, bool first) {
    switch (f) {
        case OutputFormat::text:
            return endedRow(
                fmt::format(textRowLayout, r.code, r.shortCode.empty() ? "-" : r.shortCode, planetWord(r.planet),
                            r.date, calendarWord(r.calendar),
                            fmt::format("{:>7}{}", r.deltaT, r.deltaTSigma.empty() ? "" : " +- " + r.deltaTSigma),
                            timeOfRow(r, r.times[0]), timeOfRow(r, r.times[1]), timeOfRow(r, r.times[2]),
                            timeOfRow(r, r.times[3]), timeOfRow(r, r.times[4]), r.leastDistance,
                            transitKindWord(r.kind)),
                r);
        case OutputFormat::csv: {
            // Every field through the one quoting rule: an index given with
            // --index may hold anything in its text fields.
            std::string line = fmt::format("{},{},{},{},{},{},{}", csvField(r.code), csvField(r.shortCode),
                                           planetWord(r.planet), calendarWord(r.calendar), csvField(r.date),
                                           csvField(r.deltaT), csvField(r.deltaTSigma));
            for (const std::string& t : r.times) {
                line += ',';
                line += csvField(t);
            }
            return line + "," + csvField(r.leastDistance) + "," + std::string(transitKindWord(r.kind)) + "\n";
        }
        case OutputFormat::json: {
            nlohmann::ordered_json j;
            j["code"] = r.code;
            j["short_code"] = r.shortCode.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(r.shortCode);
            j["planet"] = planetWord(r.planet);
            j["calendar"] = calendarWord(r.calendar);
            j["date"] = r.date;
            j["delta_t_s"] = jsonDecimalOrNull(r.deltaT);
            j["delta_t_sigma_s"] = jsonDecimalOrNull(r.deltaTSigma);
            for (int i = 0; i < 5; ++i)
                j[timeNames[i]] = r.times[i].empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(r.times[i]);
            j["least_distance_arcsec"] = jsonDecimalOrNull(r.leastDistance);
            j["kind"] = transitKindWord(r.kind);
            return (first ? "\n" : ",\n") + jsonText(j);
        }
        case OutputFormat::ics: break;
    }
    return {};
}

std::string listClosing(OutputFormat f) {
    switch (f) {
        case OutputFormat::text:
            return "Times in UT on the date of the row unless marked with the days before (-) or\n"
                   "after (+); \"-\" where the internal contacts do not exist (a grazing transit) or,\n"
                   "for a transit seen only from part of the Earth (partial-from-earth), where\n"
                   "no geocentric contact exists. Years before 1 are astronomical: 0 is 1 BCE.\n";
        case OutputFormat::csv: return {};
        case OutputFormat::json: return "\n]}\n";
        case OutputFormat::ics: break;
    }
    return {};
}

}  // namespace tr

// ---- The list from one site.

#include "civil_time/gregorian_adoption.h"
#include "output/report_fields.h"
#include "numeric/fatal_error.h"

namespace tr {

namespace {

// Wide enough for the ten millennia and a zone of local mean time
// ("-4991-09-28T12:00:00.0+00:53:28").
constexpr const char* siteRowLayout = "{:<7} {:<11} {:<7}  {:<22}  {:<30} {:<30} {:>10}  {:>6}\n";
// With --calendar civil, the civil date after the index's ("1639-11-24 O.S.").
constexpr const char* civilSiteRowLayout = "{:<7} {:<11} {:<15} {:<7}  {:<22}  {:<30} {:<30} {:>10}  {:>6}\n";

// The civil date of the transit at the site: the day of greatest transit
// on the site's clock, in its country's calendar (as the report's civil
// date); empty after a fault or without dates.
std::optional<CivilDay> civilDayOf(const SiteSpec& site, const SiteListEntry& e) {
    const TransitContext& t = *e.transit;
    if (!e.plan || !t.day) return std::nullopt;
    return civilDayAt(t, t.zone, site.country, sinceDayStart(e.plan->events[2].result.utc));
}

// The text column: "1639-11-24 O.S." where the country's calendar is not
// the index's (Old Style), else the date alone.
std::string civilColumnText(const std::optional<CivilDay>& c) {
    if (!c) return "-";
    return isoDate(c->day, c->calendar) + (c->calendar != indexCalendarOn(c->day) ? " O.S." : "");
}

bool sunriseRuleOf(const MinimumAltitude& m) { return m.asked == 0.0; }

// The moment's text in the site's clock: local with a zone, else UTC.
std::string clockText(const TransitContext& t, double hours) {
    const Tenths since = sinceDayStart(utcOf(t.elements, hours));
    std::string s;
    if (t.zone && t.day) appendLocalText(s, t, t.zone, since);
    else appendUtcText(s, t, since);
    return s;
}

struct SpanTexts {
    std::string firstUtc, firstLocal, lastUtc, lastLocal;
};
SpanTexts spanTexts(const TransitContext& t, const VisibleSpan& span) {
    SpanTexts s;
    const Tenths first = sinceDayStart(utcOf(t.elements, span.first));
    const Tenths last = sinceDayStart(utcOf(t.elements, span.last));
    appendUtcText(s.firstUtc, t, first);
    appendLocalText(s.firstLocal, t, t.zone, first);
    appendUtcText(s.lastUtc, t, last);
    appendLocalText(s.lastLocal, t, t.zone, last);
    return s;
}

std::string secondsText(double seconds) {
    std::string s;
    appendSecondsText(s, seconds);
    return s;
}

nlohmann::ordered_json textOrNullJson(const std::string& s) {
    return s.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(s);
}

// Seconds seen: with the Sun up, or clear of the horizon profile.
double visibleSecondsOf(const SiteListEntry& e) {
    return e.horizon ? e.horizon->visibleSeconds : e.plan->visibleSeconds;
}

}  // namespace

std::string siteListOpening(const SiteSpec& site, const std::optional<TimeZone>& zone, const MinimumAltitude& m,
                            bool civilDates, OutputFormat f, const std::string& horizonFile) {
    switch (f) {
        case OutputFormat::text: {
            std::string s = "Transits seen from ";
            s += site.name.empty() ? "(unnamed site)" : site.name;
            s += zone ? "; time zone " + zone->name + "\n" : "; times UTC\n";
            if (!site.place.empty()) s += "  place: " + site.place + "\n";
            s += "  latitude ";
            appendCoordinateText(s, site.latitude);
            s += ", longitude ";
            appendCoordinateText(s, site.eastLongitude);
            s += " (north and east positive), height ";
            appendNumberText(s, site.height);
            s += " m\n";
            if (!sunriseRuleOf(m)) s += "  the Sun counted up above " + numberText(m.asked) + " degrees\n";
            if (civilDates)
                s += "  civil date: on the site's clock at greatest transit, O.S. the Julian calendar (" +
                     civilReckoningWords(site.country) + ")\n";
            if (!horizonFile.empty()) s += "  first, last and visible: clear of the horizon profile " + horizonFile + "\n";
            const std::string clock = zone ? "local" : "UTC";
            if (civilDates)
                return s + fmt::format(civilSiteRowLayout, "code", "date", "civil date", "planet", "visibility",
                                       "first visible (" + clock + ")", "last visible (" + clock + ")", "visible",
                                       "sun(o)");
            return s + fmt::format(siteRowLayout, "code", "date", "planet", "visibility",
                                   "first visible (" + clock + ")", "last visible (" + clock + ")", "visible",
                                   "sun(o)");
        }
        case OutputFormat::csv:
            return std::string("code,short_code,planet,calendar,date,kind,visibility,first_visible,first_visible_local,"
                               "last_visible,last_visible_local,duration_s,visible_duration_s,sun_max_altitude_deg,"
                               "name,latitude,longitude,height,time_zone,min_altitude_deg,error") +
                   (civilDates ? ",country,civil_calendar,civil_date\n" : "\n");
        case OutputFormat::json: {
            std::string s = "{\"site\": {\"name\":";
            appendJsonString(s, site.name);
            s += ",\"place\":";
            if (site.place.empty()) s += "null";
            else appendJsonString(s, site.place);
            s += ",\"latitude\":";
            appendJsonNumber(s, coordinateValue(site.latitude));
            s += ",\"longitude\":";
            appendJsonNumber(s, coordinateValue(site.eastLongitude));
            s += ",\"height\":";
            appendJsonNumber(s, site.height);
            s += ",\"time_zone\":";
            if (zone) appendJsonString(s, zone->name);
            else s += "null";
            s += ",\"min_altitude_deg\":";
            appendJsonNumber(s, m.asked + 0.0);
            if (civilDates) {
                s += ",\"country\":";
                if (site.country.empty()) s += "null";
                else appendJsonString(s, site.country);
            }
            if (!horizonFile.empty()) {
                s += ",\"horizon_file\":";
                appendJsonString(s, horizonFile);
            }
            return s + "},\n\"transits\": [";
        }
        case OutputFormat::ics: break;
    }
    return {};
}

std::string siteListRow(const SiteSpec& site, const SiteListEntry& e, OutputFormat f, bool first) {
    const IndexRow& r = *e.row;
    const TransitContext& t = *e.transit;
    const std::string visibility = e.plan ? std::string(visibilityName(e.plan->visibility)) : "error";
    const bool transit = e.plan && e.plan->visibility != Visibility::noTransit;
    switch (f) {
        case OutputFormat::text: {
            const std::string firstText = e.span ? clockText(t, e.span->first) : "-";
            const std::string lastText = e.span ? clockText(t, e.span->last) : "-";
            std::string visible = "-", highest = "-";
            if (transit) visible = hoursMinutesSecondsText(visibleSecondsOf(e));
            if (e.span) highest = angleText(e.span->sunHighest);
            std::string line =
                endedRow(t.civilDates ? fmt::format(civilSiteRowLayout, r.code, r.date, civilColumnText(civilDayOf(site, e)),
                                                    planetWord(r.planet), visibility, firstText, lastText, visible,
                                                    highest)
                                      : fmt::format(siteRowLayout, r.code, r.date, planetWord(r.planet), visibility,
                                                    firstText, lastText, visible, highest),
                         r);
            if (e.fault) line += "  " + errorText(*e.fault) + "\n";
            return line;
        }
        case OutputFormat::csv: {
            std::string line = fmt::format("{},{},{},{},{},{},{}", csvField(r.code), csvField(r.shortCode),
                                           planetWord(r.planet), calendarWord(r.calendar), csvField(r.date),
                                           transitKindWord(r.kind), visibility);
            const SpanTexts s = e.span ? spanTexts(t, *e.span) : SpanTexts{};
            line += "," + s.firstUtc + "," + s.firstLocal + "," + s.lastUtc + "," + s.lastLocal;
            line += "," + (transit ? secondsText(e.plan->transitSeconds) : "");
            line += "," + (transit ? secondsText(visibleSecondsOf(e)) : "");
            line += "," + (e.span ? angleText(e.span->sunHighest) : "");
            line += "," + csvField(site.name) + ",";
            appendCoordinateText(line, site.latitude);
            line += ",";
            appendCoordinateText(line, site.eastLongitude);
            line += ",";
            appendNumberText(line, site.height);
            line += "," + csvField(t.zone ? t.zone->name : "") + ",";
            appendNumberText(line, e.plan ? e.plan->minAltitude.asked : t.minAltitude.asked);
            line += "," + (e.fault ? csvField(errorText(*e.fault)) : "");
            if (t.civilDates) {
                const std::optional<CivilDay> c = civilDayOf(site, e);
                line += "," + csvField(site.country) + ",";
                if (c) line += std::string(calendarWord(c->calendar)) + "," + isoDate(c->day, c->calendar);
                else line += ",";
            }
            return line + "\n";
        }
        case OutputFormat::json: {
            nlohmann::ordered_json j;
            j["code"] = r.code;
            j["short_code"] = textOrNullJson(r.shortCode);
            j["planet"] = planetWord(r.planet);
            j["calendar"] = calendarWord(r.calendar);
            j["date"] = r.date;
            j["kind"] = transitKindWord(r.kind);
            j["visibility"] = e.plan ? nlohmann::ordered_json(visibility) : nlohmann::ordered_json(nullptr);
            const SpanTexts s = e.span ? spanTexts(t, *e.span) : SpanTexts{};
            j["first_visible"] = textOrNullJson(s.firstUtc);
            j["first_visible_local"] = textOrNullJson(s.firstLocal);
            j["last_visible"] = textOrNullJson(s.lastUtc);
            j["last_visible_local"] = textOrNullJson(s.lastLocal);
            j["duration_s"] = transit ? jsonDecimalOrNull(secondsText(e.plan->transitSeconds)) : nullptr;
            j["visible_duration_s"] = transit ? jsonDecimalOrNull(secondsText(visibleSecondsOf(e))) : nullptr;
            j["sun_max_altitude_deg"] = e.span ? jsonDecimalOrNull(angleText(e.span->sunHighest)) : nullptr;
            if (t.civilDates) {
                const std::optional<CivilDay> c = civilDayOf(site, e);
                j["civil_calendar"] = c ? nlohmann::ordered_json(calendarWord(c->calendar)) : nullptr;
                j["civil_date"] = c ? nlohmann::ordered_json(isoDate(c->day, c->calendar)) : nullptr;
            }
            if (e.fault) {
                nlohmann::ordered_json error;
                error["number"] = e.fault->errorNumber;
                error["meaning"] = err::faultMeaning(e.fault->errorNumber);
                error["program_counter"] = e.fault->programCounter;
                j["error"] = error;
            }
            return (first ? "\n" : ",\n") + jsonText(j);
        }
        case OutputFormat::ics: break;
    }
    return {};
}

std::string siteListClosing(const MinimumAltitude& m, OutputFormat f) {
    switch (f) {
        case OutputFormat::text:
            return std::string(sunriseRuleOf(m)
                                   ? "First and last visible: contact I or IV, or where the Sun rises or sets (its\n"
                                     "upper limb on the horizon), "
                                   : "First and last visible: contact I or IV, or where the Sun rises above or sinks\n"
                                     "below the altitude asked for, ") +
                   "in the site's clock; visible: the time the transit\n"
                   "is seen, from I to IV with the Sun up; sun: the Sun's greatest altitude\n"
                   "meanwhile, refracted (geometric below -1 degree). Eye safety: never look at the\n"
                   "Sun without a proper solar filter.\n";
        case OutputFormat::csv: return {};
        case OutputFormat::json: return "\n]}\n";
        case OutputFormat::ics: break;
    }
    return {};
}

}  // namespace tr
