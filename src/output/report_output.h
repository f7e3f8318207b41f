// What `transit report` writes for the transit and for each site, in text,
// CSV, JSON or iCalendar (output/report_calendar.h). The UTC, D, P and ALT
// are the report screen's own field texts; the other angles are shown the
// same way, to a tenth of a degree.
#pragma once

#include <string>
#include <string_view>

#include "output/output_format.h"
#include "output/report_fields.h"  // reportInstant and the other texts of the fields
#include "output/transit_context.h"
#include "planning/site_plan.h"

namespace tr {

// Before the first site: the text heading, the CSV header row, the JSON
// document's opening up to its "sites" array or the calendar's opening.
std::string reportOpening(const TransitContext& t, OutputFormat f);
// One site appended to `out`: a text block, CSV rows, a JSON object or a
// calendar event (none for a faulted site). Text, CSV and JSON allocate
// nothing when `out` has room for the site (a few hundred bytes a row),
// save for a site's error, a JSON name that is not UTF-8 and the civil
// dates of --calendar civil.
void appendSiteReport(std::string& out, const TransitContext& t, const SiteOutcome& s, OutputFormat f);
// What goes between two sites: ",\n" in JSON, nothing in the others.
std::string_view siteSeparator(OutputFormat f);
// One site as a text of its own, preceded by the separator unless it is
// the first.
std::string siteReport(const TransitContext& t, const SiteOutcome& s, OutputFormat f, bool first);
// The UTC of one event as the report writes it: ISO 8601 with its date, or
// the day offset from the element set's day when dates are unknown.
std::string eventUtcText(const TransitContext& t, const EventPlan& ev);

// --calendar civil: an event's calendar and civil_date fields at `since`
// (t.day known), the site's country in its siteSpec: the word of the
// calendar the country reckoned by then ("julian", "gregorian") and the
// day of the site's clock in it, [-]YYYY-MM-DD.
struct CivilTexts {
    std::string_view calendar;
    std::string date;
};
CivilTexts civilTextsAt(const TransitContext& t, const SiteOutcome& s, Tenths since);

// The site's duration_s from I to IV: none without a transit.
void appendDurationSeconds(std::string& out, const SitePlan& p);
// The site's time clear of the horizon profile (horizon_visible_duration_s,
// seconds: none without a transit) and the intervals it is clear
// (horizon_intervals: "from/to" in UTC, separated by semicolons).
void appendHorizonVisibleSeconds(std::string& out, const SitePlan& p, const HorizonView& h);
void appendHorizonIntervals(std::string& out, const TransitContext& t, const HorizonView& h);
// The zone field of CSV and JSON (s.zone set): the clock's name at greatest
// transit ("LMT" where the site's zone kept local mean time then).
std::string_view zoneField(const TransitContext& t, const SiteOutcome& s);

// After the last site.
std::string reportClosing(OutputFormat f);

}  // namespace tr
