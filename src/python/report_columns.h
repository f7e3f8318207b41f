// The report's rows as columns, filled straight from each site's plan:
// what `transit report CODE --format csv` writes, a row a site and event
// (one row for a site refused or faulted), every number the double its
// CSV text reads as and every text the CSV field's. Angles are degrees
// (north and east positive, position and vertex angles from north through
// east), distances arcseconds, heights metres, durations seconds; the
// instants are nanoseconds since 1970 in UTC.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "output/transit_context.h"
#include "use_cases/failure.h"

namespace tr {

enum class NumberColumn {
    latitude, longitude, height, distance, positionAngle, vertexAngle, sunAltitude, sunAzimuth, longitudeWest,
    sunGeometricAltitude, deltaTSigma, minAltitude, duration, visibleDuration, horizonAltitude, horizonVisibleDuration
};
inline constexpr std::array<std::string_view, 16> numberColumnNames = {
    "latitude", "longitude", "height", "distance_arcsec", "position_angle_deg", "vertex_angle_deg",
    "sun_altitude_deg", "sun_azimuth_deg", "longitude_west", "sun_geometric_altitude_deg", "delta_t_sigma_s",
    "min_altitude_deg", "duration_s", "visible_duration_s", "horizon_altitude_deg", "horizon_visible_duration_s"};

// true 1, false 0, an empty field -1.
enum class FlagColumn { sunUp, converged, sunClearOfHorizon };
inline constexpr std::array<std::string_view, 3> flagColumnNames = {"sun_up", "converged", "sun_clear_of_horizon"};

// The instants of the texts utc, sunrise and sunset; noInstant where the
// text is empty, the dates are unknown or the instant is out of the range
// of 64-bit nanoseconds (1677-09-22 to 2262-04-11).
enum class InstantColumn { utc, sunrise, sunset };
inline constexpr std::array<std::string_view, 3> instantColumnNames = {"utc_time", "sunrise_time", "sunset_time"};
inline constexpr std::int64_t noInstant = std::numeric_limits<std::int64_t>::min();

// The texts; `error_kind` is the failure's kind word ("site", "not_found",
// "computation_fault"), empty for a site computed. With --calendar civil:
// `country` the site's (ISO 3166 code), `calendar` and `civil_date` the
// calendar its country reckoned by at the event and the day in it.
enum class TextColumn {
    name, visibility, event, utc, local, timeZone, sunrise, sunset, error, sunriseLocal, sunsetLocal,
    minAltitudeRise, minAltitudeSet, minAltitudeRiseLocal, minAltitudeSetLocal, errorKind, horizonIntervals,
    country, calendar, civilDate
};
inline constexpr std::array<std::string_view, 20> textColumnNames = {
    "name", "visibility", "event", "utc", "local", "time_zone", "sunrise", "sunset", "error", "sunrise_local",
    "sunset_local", "min_altitude_rise", "min_altitude_set", "min_altitude_rise_local", "min_altitude_set_local",
    "error_kind", "horizon_intervals", "country", "calendar", "civil_date"};
// Those whose text changes from row to row of a site; the others are the
// site's, the same on each of its rows.
inline constexpr bool textOfRow(TextColumn c) {
    return c == TextColumn::event || c == TextColumn::utc || c == TextColumn::local || c == TextColumn::calendar ||
           c == TextColumn::civilDate;
}

// The columns of the Sun against a horizon profile: in a frame only where
// a profile is given.
inline constexpr bool horizonColumn(NumberColumn c) {
    return c == NumberColumn::horizonAltitude || c == NumberColumn::horizonVisibleDuration;
}
inline constexpr bool horizonColumn(FlagColumn c) { return c == FlagColumn::sunClearOfHorizon; }
inline constexpr bool horizonColumn(TextColumn c) { return c == TextColumn::horizonIntervals; }
// The columns of the civil dates: in a frame only with --calendar civil.
inline constexpr bool civilColumn(TextColumn c) {
    return c == TextColumn::country || c == TextColumn::calendar || c == TextColumn::civilDate;
}

// Where one site's rows go: each column's first row of the site, room for
// five rows; null for a column the frame has not (the horizon's without a
// profile).
struct RowColumns {
    std::array<double*, numberColumnNames.size()> numbers{};
    std::array<std::int8_t*, flagColumnNames.size()> flags{};
    std::array<std::int64_t*, instantColumnNames.size()> instants{};
};

// One site's texts, in one buffer reused from site to site: for each
// column its text on the site's first row and, for the row's columns, on
// each row.
struct SiteTexts {
    struct Span {
        std::uint32_t begin = 0, end = 0;
    };
    std::string buffer;
    std::array<std::array<Span, 5>, textColumnNames.size()> spans{};
    std::size_t rows = 0;  // 5, or 1 for a site refused or faulted
    std::string_view text(TextColumn c, std::size_t row) const {
        const Span s = spans[static_cast<std::size_t>(c)][textOfRow(c) ? row : 0];
        return std::string_view(buffer).substr(s.begin, s.end - s.begin);
    }
};

// The five rows of a site planned (s.plan set), with the Sun against its
// horizon profile where it has one (s.horizonView) and the civil dates
// with t.civilDates; FatalError from the formatting as from the report's
// own.
void fillPlannedSite(const TransitContext& t, const SiteOutcome& s, const RowColumns& rows, SiteTexts& texts);
// The one row of a site whose computation faulted (s.plan empty, s.fault
// its fault).
void fillFaultedSite(const TransitContext& t, const SiteOutcome& s, const RowColumns& rows, SiteTexts& texts);
// The one row of a site refused: its fields as given (the numbers as
// they read, NaN where they do not), the refusal and its kind.
struct GivenSite {
    std::string_view name, latitude, longitude, height;
};
void fillRefusedSite(const GivenSite& given, FailureKind kind, std::string_view refusal, const RowColumns& rows,
                     SiteTexts& texts);

// The word of a failure's kind: "usage", "not_found", "site",
// "computation_fault", "input", "output".
std::string_view failureKindWord(FailureKind k);

}  // namespace tr
