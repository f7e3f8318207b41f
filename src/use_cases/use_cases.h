// The use cases every face calls: the list of transits, a report for any
// sites, the world map, the disc and the sky chart from a site and the
// places of a name, each a function from a request record to its output
// (or its result) or a Failure (use_cases/failure.h). The command line and the server fill
// the same records; their parameters are declared once in
// use_cases/parameters.h.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "disc/disc_geometry.h"
#include "disc/disc_picture.h"
#include "sky/sky_chart.h"
#include "drawing/picture.h"
#include "io/output_sink.h"
#include "map/region_export.h"
#include "civil_time/calendar.h"
#include "model/planet.h"
#include "output/output_format.h"
#include "output/places_output.h"
#include "output/transit_context.h"
#include "sites/sites_file.h"
#include "use_cases/catalogue.h"
#include "use_cases/failure.h"
#include "use_cases/site_resolver.h"

namespace tr {

struct ListRequest {
    std::optional<Planet> planet;  // empty for both
    std::optional<int> fromYear, toYear;
    OutputFormat format = OutputFormat::text;
    // From one site (--site, or a request's site): each transit's class
    // there and the part of it seen; the rest below applies to it alone.
    std::optional<SiteRecord> site;
    std::string timeZone;     // --tz
    double minAltitude = 0;   // --min-altitude, degrees
    bool visibleOnly = false; // --visible: only the transits the site sees some of
    bool civilDates = false;  // --calendar civil: each transit's date as the site's country reckoned it
    // --horizon: a horizon profile (sites/horizon_file.h); the first and last
    // visible moments and the time visible against it. Empty for none.
    std::string horizonFile;
    // The profile itself, given inline (the server's horizon parameter,
    // sites/horizon_file.h parseInlineHorizon); horizonFile then names it.
    std::optional<HorizonProfile> horizonGiven;
    unsigned jobs = 0;        // threads; 0 for one per core
};

// The next transit from a moment: seen from a site (some of it after the
// moment), or without one the next whose geocentric contact IV (its date,
// for one seen only from part of the Earth) is after it.
struct NextRequest {
    std::optional<SiteRecord> site;  // --site
    std::optional<Planet> planet;    // --planet
    double minAltitude = 0;          // --min-altitude, degrees
    Instant after{};                 // --after DATE at 0h UTC, or now (the face's clock)
    std::string timeZone;            // --tz
    bool civilDates = false;         // --calendar civil, for the report
    // --horizon: a horizon profile (sites/horizon_file.h); the next transit
    // seen clear of it. Empty for none.
    std::string horizonFile;
    OutputFormat format = OutputFormat::text;
};

struct ReportRequest {
    std::string code;
    std::vector<SiteRecord> sites;   // --site arguments (siteArgumentRecord) or a request's site
    std::string sitesFile;           // --sites: a file name, "-" for standard input, empty for none
    std::string timeZone;            // --tz
    std::optional<double> deltaT;    // --delta-t, seconds
    double minAltitude = 0;          // --min-altitude, degrees (planning/minimum_altitude.h)
    std::string horizonFile;         // --horizon: a horizon profile (sites/horizon_file.h); empty for none
    // The profile itself, given inline (the server's horizon parameter,
    // sites/horizon_file.h parseInlineHorizon); horizonFile then names it.
    std::optional<HorizonProfile> horizonGiven;
    OutputFormat format = OutputFormat::text;
    unsigned jobs = 0;               // threads; 0 for one per core
    bool verbose = false;            // --verbose: how the sites file is read, in a note
    // --calendar civil: the dates also as each site's country reckoned them.
    bool civilDates = false;
};

struct MapRequest {
    std::string code;
    std::string output;                // -o FILE, "-" for standard output
    double gridDeg = 0.5;              // --grid, degrees
    int width = 1600;                  // --width, pixels (points for SVG and PDF)
    std::optional<double> deltaT;      // --delta-t, seconds
    // --format: a picture, the grid as CSV (compressed with gzip for
    // csv.gz), or the regions as GeoJSON or KML; none of them: from the
    // output's extension.
    std::optional<PictureFormat> picture;
    bool gridCsv = false;
    bool gridGzip = false;
    // A plain CSV estimated larger is announced on standard error first.
    std::uint64_t csvWarningBytes = 100'000'000;
    std::optional<RegionFormat> regions;
    std::size_t places = 0;            // --places N: the N most populous places of the gazetteer
    std::vector<SiteRecord> sites;     // --site arguments, marked and labelled
    std::string sitesFile;             // --sites FILE, "-" for standard input
    bool verbose = false;              // --verbose: how the sites file is read, in a note
    std::vector<double> altitudes;     // --altitudes: the Sun's altitude at greatest transit, degrees
    bool contactLines = false;         // --contact-lines (alias --isolines)
    double contactStepMinutes = 30;    // --contact-step
    std::string timeZone;              // --tz: the clock of the contact lines
    unsigned jobs = 0;                 // threads; 0 for one per core
    // Set by the server: the picture or grid goes into this sink in memory
    // instead of `output`, which only names it in messages.
    OutputSink* memory = nullptr;
    // Asked between pieces of the grid and before the picture is drawn:
    // true when no one waits for the map any more, which then ends with a
    // Failure of kind output (closedOutput).
    std::function<bool()> abandoned;
    // Set by the server: held while the picture is drawn and drawing's
    // caches are released, which are per process; the grids of several maps
    // may be computed at once meanwhile.
    std::mutex* drawingLock = nullptr;
};

struct DiscRequest {
    std::string code;
    SiteRecord site;                       // --site, or a request's site
    std::string siteText;                  // the site as given, for the messages
    std::string output;                    // -o FILE
    DiscOrientation orientation;           // --up, --view
    std::optional<PictureFormat> picture;  // --format; empty: from the output's extension
    int width = defaultDiscWidth;          // --width, pixels (points for SVG and PDF)
    std::string timeZone;                  // --tz
    bool civilDates = false;               // --calendar civil: the title's date as the site's country reckoned it
    // --horizon: a horizon profile (sites/horizon_file.h): each event seen
    // or behind it, and the intervals clear of it, in the texts. Empty for
    // none.
    std::string horizonFile;
    // The profile itself, given inline (the server's horizon parameter,
    // sites/horizon_file.h parseInlineHorizon); horizonFile then names it.
    std::optional<HorizonProfile> horizonGiven;
    OutputSink* memory = nullptr;          // as MapRequest::memory
    // As MapRequest's: asked before the picture is drawn (true: a Failure of
    // kind output, closedOutput), and held while it is drawn.
    std::function<bool()> abandoned;
    std::mutex* drawingLock = nullptr;
};

// The Sun and the planet from a site over the transit's day, sampled for
// a page to chart and to follow the disc's picture with.
struct TimelineRequest {
    std::string code;
    SiteRecord site;          // a request's site
    double minAltitude = 0;   // min_altitude, degrees
    std::string timeZone;     // tz
};

// The Sun's track across the sky of one site on the day of a transit.
struct SkyRequest {
    std::string code;
    SiteRecord site;                       // --site, or a request's site
    std::string siteText;                  // the site as given, for the messages
    std::string output;                    // -o FILE
    std::optional<PictureFormat> picture;  // --format; empty: from the output's extension
    int width = defaultSkyChartWidth;      // --width, pixels (points for SVG and PDF)
    std::string timeZone;                  // --tz
    std::optional<double> minAltitude;     // --min-altitude, degrees, when given
    std::string horizonFile;               // --horizon: a horizon profile; empty for the flat horizon
    std::optional<HorizonProfile> horizonGiven;  // the profile given inline (ListRequest's); horizonFile names it
    bool civilDates = false;               // --calendar civil, as DiscRequest's
    OutputSink* memory = nullptr;          // as DiscRequest's
    std::function<bool()> abandoned;
    std::mutex* drawingLock = nullptr;
};

struct PlacesRequest {
    std::string query;       // a place name with its qualifiers; empty for --near alone
    std::string near;        // --near LAT,LON; empty for none
    std::size_t limit = 10;  // --limit
    OutputFormat format = OutputFormat::text;
};

// What a report did: the sites written, and the first failure among its
// sites (a site refused or faulted, or the zone file missing), whose
// words were also said in the notes; the others are written all the same.
struct ReportSummary {
    std::size_t reported = 0;
    std::size_t failedSites = 0;
    std::optional<Failure> firstSiteFailure;
};

// The transits of the index that the request selects, in its format; an
// empty selection is said in `notes`. From a site: every transit's plan
// there, computed on r.jobs threads; a site refused throws its Failure.
// Returns the transits whose computation faulted (listed with the fault).
std::size_t listTransits(Catalogue& c, const ListRequest& r, OutputSink& out, const Notes& notes);

// The next transit: from a site its report (reportSites' for that site,
// in r.format), without one its list row. False, writing nothing, when no
// shipped transit qualifies.
bool nextTransit(Catalogue& c, const NextRequest& r, OutputSink& out, const Notes& notes);

// The report; throws Failure for the transit, the zone, a sites file that
// cannot be opened or the output.
ReportSummary reportSites(Catalogue& c, const ReportRequest& r, OutputSink& out, const Notes& notes);

// What a report computes every site with: the transit of r.code with
// --delta-t, --min-altitude, --calendar, --horizon (read) and --tz; throws
// Failure as reportSites does, before any site.
struct ReportSetting {
    TransitContext transit;
    ZoneOverride zone;
};
ReportSetting openReport(Catalogue& c, const ReportRequest& r, const Notes& notes);

// One site of a report as every face takes it: resolved through
// resolveSite, or refused (`outcome` empty, the words in `resolved`),
// with its zone and, for civil dates, its country.
struct ReportSite {
    std::string where;        // the record's `where` and its name: "site 2 (home)"
    ResolvedSite resolved;    // its notes, refusal and zonesMissing; `site` moved into `outcome`
    std::optional<SiteOutcome> outcome;
};
ReportSite takeReportSite(Catalogue& c, const ReportSetting& r, SiteRecord record);
// The horizon profiles that a sites file's rows name, each read once
// (its line under the report's minimum altitude) for every worker.
struct SiteHorizons {
    std::mutex mutex;
    struct Read {
        std::shared_ptr<const HorizonLine> line;
        std::string problem;  // the reader's words, the file and line named
    };
    std::map<std::string, Read> read;
};
SiteHorizons::Read siteHorizon(SiteHorizons& h, const std::string& file, const MinimumAltitude& minAltitude);
// The sites have a horizon column (`label` names their file): each site
// may have a skyline of its own, and --horizon is refused (usage).
void useSiteHorizons(ReportSetting& r, const std::string& label);
// The site's own skyline, from the file its row named (empty for none):
// the site refused, a Failure of kind input in `taken.resolved`, when
// the file cannot be read or holds no profile.
void takeSiteHorizon(SiteHorizons& h, const TransitContext& t, const std::string& file, ReportSite& taken);
// The site's plan and the Sun against the horizon profile; an arithmetic
// fault throws FatalError.
void planReportSite(const TransitContext& t, SiteOutcome& s);

// The map, written to r.memory or to the file r.output; true when every
// site to mark was taken.
bool drawWorldMap(Catalogue& c, const MapRequest& r, const Notes& notes);

// The map's shipped land and borders as GeoJSON (landGeoJson), vertices
// rounded to `stepDeg`; throws Failure when their files cannot be read.
std::string mapLandGeoJson(Catalogue& c, double stepDeg);

// The disc, written to r.memory or to the file r.output.
void drawSiteDisc(Catalogue& c, const DiscRequest& r, const Notes& notes);

// The sky chart, written to r.memory or to the file r.output.
void drawSkyChart(Catalogue& c, const SkyRequest& r, const Notes& notes);

// One JSON document: the site, the Sun's altitude every timelineStepMinutes
// from timelineHalfSpanHours before greatest transit to as long after,
// with the five events and the sunrises and sunsets of that span among
// them (during the transit the plan's); and the planet's
// path on the Sun's disc as `transit disc` draws it (north up, the default
// width): each sample's place in the picture, the Sun's altitude and the
// distance of the planet's centre inside the Sun's limb. A site refused
// throws its Failure.
inline constexpr double timelineStepMinutes = 10;
inline constexpr double timelineHalfSpanHours = 12;
std::string siteTimeline(Catalogue& c, const TimelineRequest& r);

// The places of a name (most populous first, or nearest --near first), or
// those nearest a point.
PlaceListing findPlaceListing(Catalogue& c, const PlacesRequest& r);

}  // namespace tr
