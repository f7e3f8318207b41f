#include "python/report_columns.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <optional>

#include "contact/event_kind.h"
#include "output/report_fields.h"
#include "output/report_output.h"
#include "text/decimal_syntax.h"

namespace tr {

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// A CSV field's number: the double its text reads as, NaN for an empty
// field or one that is no number (a site's field as given).
double numberOf(std::string_view text) {
    if (text.empty()) return notANumber;
    if (text.front() == '+') text.remove_prefix(1);
    if (const std::optional<double> d = plainDecimalValue(text)) return *d;
    double d = notANumber;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    return ec == std::errc() && end == text.data() + text.size() ? d : notANumber;
}

// The number a field's text reads as, the text formed by `append` in the
// scratch space, as the report forms it.
template <class Append>
double readBack(std::string& scratch, Append append) {
    scratch.clear();
    append(scratch);
    return numberOf(scratch);
}

// Nanoseconds since 1970 of an instant of the report, noInstant outside
// the range of int64.
std::int64_t nanosecondsOf(const std::optional<Instant>& at) {
    if (!at) return noInstant;
    // Tenths of a second: 9.2e18 ns is 9.2e10 tenths either side of 1970.
    const long long tenths = at->time_since_epoch().count();
    constexpr long long limit = std::numeric_limits<std::int64_t>::max() / 100'000'000;
    if (tenths >= limit || tenths <= -limit) return noInstant;
    return static_cast<std::int64_t>(tenths) * 100'000'000;
}

void setAll(double* column, std::size_t rows, double v) {
    for (std::size_t i = 0; i < rows; ++i) column[i] = v;
}

struct Filler {
    const RowColumns& rows;
    SiteTexts& texts;
    std::string scratch;

    double* numbers(NumberColumn c) const { return rows.numbers[static_cast<std::size_t>(c)]; }
    // Starts the text of column `c` on `row` in the buffer; end() closes it.
    std::string& begin(TextColumn c, std::size_t row = 0) {
        texts.spans[static_cast<std::size_t>(c)][row].begin = static_cast<std::uint32_t>(texts.buffer.size());
        current = &texts.spans[static_cast<std::size_t>(c)][row];
        return texts.buffer;
    }
    void end() { current->end = static_cast<std::uint32_t>(texts.buffer.size()); }
    void text(TextColumn c, std::string_view v, std::size_t row = 0) {
        begin(c, row).append(v);
        end();
    }
    SiteTexts::Span* current = nullptr;
};

// Every column empty on the site's `rows` rows: NaN, -1, no instant, "".
void clearRows(const RowColumns& rows, SiteTexts& texts, std::size_t n) {
    for (double* c : rows.numbers)
        if (c) setAll(c, n, notANumber);
    for (std::int8_t* c : rows.flags)
        for (std::size_t i = 0; c && i < n; ++i) c[i] = -1;
    for (std::int64_t* c : rows.instants)
        for (std::size_t i = 0; i < n; ++i) c[i] = noInstant;
    texts.buffer.clear();
    texts.spans = {};
    texts.rows = n;
}

// The site's columns beside its plan: its coordinates as the report writes
// them, its west longitude, its zone's field and with civil dates its
// country.
void fillSiteColumns(const TransitContext& t, const SiteOutcome& s, Filler& f, std::size_t n) {
    const SiteSpec& p = s.siteSpec;
    f.text(TextColumn::name, p.name);
    const double latitude = coordinateValue(p.latitude);
    const double longitude = coordinateValue(p.eastLongitude);
    const double height = readBack(f.scratch, [&](std::string& o) { appendNumberText(o, p.height); });
    const double west = coordinateValue(-p.eastLongitude);
    setAll(f.numbers(NumberColumn::latitude), n, latitude);
    setAll(f.numbers(NumberColumn::longitude), n, longitude);
    setAll(f.numbers(NumberColumn::height), n, height);
    setAll(f.numbers(NumberColumn::longitudeWest), n, west);
    if (s.zone) f.text(TextColumn::timeZone, zoneField(t, s));
    if (t.civilDates) f.text(TextColumn::country, p.country);
}

}  // namespace

void fillPlannedSite(const TransitContext& t, const SiteOutcome& s, const RowColumns& rows, SiteTexts& texts) {
    clearRows(rows, texts, 5);
    Filler f{rows, texts, {}};
    f.scratch.reserve(64);
    fillSiteColumns(t, s, f, 5);
    const SitePlan& p = *s.plan;
    f.text(TextColumn::visibility, visibilityName(p.visibility));
    // A crossing's UTC, local time and instant, or nothing.
    const auto crossing = [&](const std::optional<double>& hours, TextColumn utc, TextColumn local,
                              std::optional<InstantColumn> instant) {
        if (!hours) return;
        const Utc at = utcOf(t.elements, *hours);
        const Tenths since = sinceDayStart(at);
        appendUtcText(f.begin(utc), t, since);
        f.end();
        appendLocalText(f.begin(local), t, s.zone, since);
        f.end();
        if (instant) {
            const std::int64_t ns = nanosecondsOf(reportInstant(t, at));
            for (std::size_t i = 0; i < 5; ++i) rows.instants[static_cast<std::size_t>(*instant)][i] = ns;
        }
    };
    crossing(p.sunrise, TextColumn::sunrise, TextColumn::sunriseLocal, InstantColumn::sunrise);
    crossing(p.sunset, TextColumn::sunset, TextColumn::sunsetLocal, InstantColumn::sunset);
    crossing(p.risesAbove, TextColumn::minAltitudeRise, TextColumn::minAltitudeRiseLocal, std::nullopt);
    crossing(p.setsBelow, TextColumn::minAltitudeSet, TextColumn::minAltitudeSetLocal, std::nullopt);
    setAll(f.numbers(NumberColumn::deltaTSigma), 5, numberOf(deltaTSigmaText(t)));
    setAll(f.numbers(NumberColumn::minAltitude), 5,
           readBack(f.scratch, [&](std::string& o) { appendNumberText(o, p.minAltitude.asked); }));
    setAll(f.numbers(NumberColumn::duration), 5,
           readBack(f.scratch, [&](std::string& o) { appendDurationSeconds(o, p); }));
    setAll(f.numbers(NumberColumn::visibleDuration), 5,
           readBack(f.scratch, [&](std::string& o) { appendSecondsText(o, p.visibleSeconds); }));
    const auto field = [&](ReportField kind, double v) {
        if (const std::optional<double> d = fieldValue(kind, v)) return *d;
        return readBack(f.scratch, [&](std::string& o) { appendFieldText(o, kind, v); });
    };
    for (std::size_t i = 0; i < 5; ++i) {
        const EventPlan& ev = p.events[i];
        f.text(TextColumn::event, eventName(allEvents[i]), i);
        rows.flags[static_cast<std::size_t>(FlagColumn::converged)][i] = ev.solution.converged ? 1 : 0;
        // No such contact: its time and what was taken at it left empty.
        if (!ev.solution.converged) continue;
        const Tenths since = sinceDayStart(ev.result.utc);
        appendUtcText(f.begin(TextColumn::utc, i), t, since);
        f.end();
        appendLocalText(f.begin(TextColumn::local, i), t, s.zone, since);
        f.end();
        rows.instants[static_cast<std::size_t>(InstantColumn::utc)][i] = nanosecondsOf(reportInstant(t, ev.result.utc));
        if (t.civilDates && t.day) {
            const CivilTexts civil = civilTextsAt(t, s, since);
            f.text(TextColumn::calendar, civil.calendar, i);
            f.text(TextColumn::civilDate, civil.date, i);
        }
        f.numbers(NumberColumn::distance)[i] = field(ReportField::distance, ev.result.distance);
        f.numbers(NumberColumn::positionAngle)[i] = field(ReportField::angle, ev.result.positionAngle);
        f.numbers(NumberColumn::vertexAngle)[i] = field(ReportField::angle, ev.vertexAngle);
        f.numbers(NumberColumn::sunAltitude)[i] = field(ReportField::angle, ev.sunAltitude);
        f.numbers(NumberColumn::sunAzimuth)[i] = field(ReportField::angle, ev.sunAzimuth);
        f.numbers(NumberColumn::sunGeometricAltitude)[i] = field(ReportField::angle, ev.sunGeometricAltitude);
        rows.flags[static_cast<std::size_t>(FlagColumn::sunUp)][i] = ev.sunUp ? 1 : 0;
        if (s.horizonView) {
            f.numbers(NumberColumn::horizonAltitude)[i] = field(ReportField::angle, s.horizonView->horizonAltitude[i]);
            rows.flags[static_cast<std::size_t>(FlagColumn::sunClearOfHorizon)][i] = s.horizonView->seen[i] ? 1 : 0;
        }
    }
    if (!s.horizonView) return;
    const HorizonView& h = *s.horizonView;
    setAll(f.numbers(NumberColumn::horizonVisibleDuration), 5,
           readBack(f.scratch, [&](std::string& o) { appendHorizonVisibleSeconds(o, p, h); }));
    appendHorizonIntervals(f.begin(TextColumn::horizonIntervals), t, h);
    f.end();
}

void fillFaultedSite(const TransitContext& t, const SiteOutcome& s, const RowColumns& rows, SiteTexts& texts) {
    clearRows(rows, texts, 1);
    Filler f{rows, texts, {}};
    fillSiteColumns(t, s, f, 1);
    f.text(TextColumn::error, errorText(s.fault));
    f.text(TextColumn::errorKind, failureKindWord(FailureKind::computationFault));
}

void fillRefusedSite(const GivenSite& given, FailureKind kind, std::string_view refusal, const RowColumns& rows,
                     SiteTexts& texts) {
    clearRows(rows, texts, 1);
    Filler f{rows, texts, {}};
    f.text(TextColumn::name, given.name);
    f.numbers(NumberColumn::latitude)[0] = numberOf(given.latitude);
    f.numbers(NumberColumn::longitude)[0] = numberOf(given.longitude);
    f.numbers(NumberColumn::height)[0] = numberOf(given.height);
    f.text(TextColumn::error, refusal);
    f.text(TextColumn::errorKind, failureKindWord(kind));
}

std::string_view failureKindWord(FailureKind k) {
    switch (k) {
        case FailureKind::usage: return "usage";
        case FailureKind::notFound: return "not_found";
        case FailureKind::siteRefused: return "site";
        case FailureKind::computationFault: return "computation_fault";
        case FailureKind::input: return "input";
        case FailureKind::output: return "output";
    }
    return "";
}

}  // namespace tr
