#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "numeric/parallel_runner.h"
#include "output/report_calendar.h"
#include "output/report_fields.h"
#include "output/report_output.h"
#include "site/observer_site.h"
#include "sites/horizon_file.h"
#include "sites/sites_file.h"
#include "text/echo.h"
#include "use_cases/transit_lookup.h"
#include "use_cases/use_cases.h"
#include "use_cases/zone_table.h"

namespace tr {

namespace {

// Sites taken, computed and formatted together: a batch is read on a
// thread of its own, worked on one of the workers and written in input
// order, with a few batches a worker in flight, so that memory does not
// grow with the number of sites.
constexpr std::size_t sitesPerBatch = 128;
constexpr std::size_t batchesPerWorker = 4;

// One site as given: a --site argument (by its number) or a file's row.
struct SiteInput {
    std::size_t argument = 0;  // from 1; 0 for a row of the sites file
    SiteRow row;
};

struct Batch {
    std::vector<SiteInput> inputs;  // reused from batch to batch, as are the texts
    std::size_t count = 0;
    std::string text;  // the batch's sites, formatted, separated
    // The notes on its sites, in input order; an empty one stands for the
    // zone file that could not be read, said once for the report.
    std::vector<std::string> messages;
    std::optional<Failure> firstFailure;
    std::size_t reported = 0;  // sites in `text`
    std::size_t taken = 0;     // sites not refused
    std::size_t failed = 0;    // sites refused or whose computation faulted
};

struct Report {
    const ReportSetting& setting;
    const TransitContext& transit;
    const ReportRequest& request;
    const SitesFile& sitesFile;
    Catalogue& catalogue;
    SiteHorizons& horizons;
};

void failSite(Batch& b, FailureKind kind, const std::string& words) {
    ++b.failed;
    if (!b.firstFailure) b.firstFailure = failure(kind, words);
}

// A site read, taken as a site or a place (or refused), given its zone,
// computed and formatted at the end of the batch's text; a site whose
// computation faults is formatted with its fault (in a calendar: named in a
// message, without an event).
void workSite(const Report& r, const SiteInput& in, Batch& b) {
    const TransitContext& t = r.transit;
    const OutputFormat format = r.request.format;
    if (!in.argument && !in.row.note.empty()) b.messages.push_back(in.row.note);
    SiteRecord record = in.argument ? r.request.sites[in.argument - 1] : siteRecordOf(r.sitesFile, in.row);
    const std::string horizonFile = record.horizonFile;
    ReportSite taken = takeReportSite(r.catalogue, r.setting, std::move(record));
    takeSiteHorizon(r.horizons, t, horizonFile, taken);
    for (const std::string& note : taken.resolved.notes) b.messages.push_back(taken.where + ": " + note);
    if (!taken.outcome) {
        b.messages.push_back(taken.where + ": " + taken.resolved.refusal);
        failSite(b, taken.resolved.refusalKind, taken.resolved.refusal);
        return;
    }
    if (taken.resolved.zonesMissing) {
        b.messages.emplace_back();  // the zone file's problem, said once
        failSite(b, FailureKind::input, r.catalogue.zonesProblem + "; times are given in UTC alone");
    }
    SiteOutcome& s = *taken.outcome;
    ++b.taken;
    const std::size_t start = b.text.size();
    if (b.reported > 0) b.text += siteSeparator(format);
    const std::optional<FatalError> fault = catchFault([&] {
        planReportSite(t, s);
        appendSiteReport(b.text, t, s, format);
    });
    if (fault) {
        b.text.resize(start);
        s.plan.reset();
        s.horizonView.reset();
        s.fault = *fault;
        failSite(b, FailureKind::computationFault, taken.where + ": " + errorText(s.fault));
        if (format == OutputFormat::ics) {
            b.messages.push_back(taken.where + ": " + errorText(s.fault) + "; no calendar event");
            return;
        }
        if (b.reported > 0) b.text += siteSeparator(format);
        appendSiteReport(b.text, t, s, format);
    }
    ++b.reported;
}

}  // namespace

ReportSetting openReport(Catalogue& c, const ReportRequest& o, const Notes& notes) {
    ReportSetting r{openTransit(c, o.code, o.deltaT, notes), {}};
    TransitContext& t = r.transit;
    t.minAltitude = minimumAltitudeOf(o.minAltitude);
    t.civilDates = o.civilDates;
    if (!o.horizonFile.empty()) {
        HorizonReading horizon;
        if (o.horizonGiven) horizon.profile = o.horizonGiven;
        else horizon = readHorizonFile(o.horizonFile);
        if (!horizon.profile) throw failure(FailureKind::input, horizon.problem);
        if (notes && o.verbose && !o.horizonGiven)
            notes(o.horizonFile + ": a horizon profile of " + std::to_string(horizon.profile->points.size()) +
                  " points (" + horizon.form + ")");
        t.horizon = std::move(horizon.profile);
        t.horizonLine = horizonLineOf(*t.horizon, t.minAltitude);
        t.horizonFile = o.horizonFile;
    }
    if (o.format == OutputFormat::ics) {
        const std::string refusal = calendarRefusal(t);
        if (!refusal.empty()) throw failure(FailureKind::usage, refusal);
    }
    r.zone = zoneOverride(c, o.timeZone, "--tz");
    t.zone = r.zone.zone;
    return r;
}

SiteHorizons::Read siteHorizon(SiteHorizons& h, const std::string& file, const MinimumAltitude& minAltitude) {
    {
        const std::lock_guard<std::mutex> lock(h.mutex);
        if (const auto it = h.read.find(file); it != h.read.end()) return it->second;
    }
    // Read outside the lock: two workers reading one file at once keep
    // either's, the same.
    SiteHorizons::Read r;
    HorizonReading reading = readHorizonFile(file);
    if (reading.profile) r.line = std::make_shared<const HorizonLine>(horizonLineOf(*reading.profile, minAltitude));
    else r.problem = reading.problem;
    const std::lock_guard<std::mutex> lock(h.mutex);
    return h.read.emplace(file, std::move(r)).first->second;
}

void useSiteHorizons(ReportSetting& r, const std::string& label) {
    // One skyline for a site: the file's own or the command line's.
    if (r.transit.horizon)
        throw failure(FailureKind::usage, label + ": the horizon column names each site's horizon profile; give "
                                                  "--horizon only with a sites file that has none");
    r.transit.siteHorizons = true;
}

void takeSiteHorizon(SiteHorizons& h, const TransitContext& t, const std::string& file, ReportSite& taken) {
    if (!taken.outcome || file.empty()) return;
    SiteHorizons::Read read = siteHorizon(h, file, t.minAltitude);
    if (!read.line) {
        taken.outcome.reset();
        taken.resolved.refusal = "horizon profile " + read.problem;
        taken.resolved.refusalKind = FailureKind::input;
    } else {
        taken.outcome->horizonLine = std::move(read.line);
        taken.outcome->horizonFile = file;
    }
}

ReportSite takeReportSite(Catalogue& c, const ReportSetting& r, SiteRecord record) {
    ReportSite taken;
    taken.where = record.where + (record.name.empty() ? "" : " (" + printable(record.name) + ")");
    taken.resolved = resolveSite(c, std::move(record), r.zone);
    if (!taken.resolved.site) return taken;
    SiteOutcome& s = taken.outcome.emplace();
    s.siteSpec = std::move(*taken.resolved.site);
    taken.resolved.site.reset();
    if (r.transit.civilDates && s.siteSpec.country.empty())
        s.siteSpec.country = nearestCountry(c, s.siteSpec.latitude, s.siteSpec.eastLongitude);
    s.zone = std::move(taken.resolved.zone);
    return taken;
}

void planReportSite(const TransitContext& t, SiteOutcome& s) {
    const SiteSpec& p = s.siteSpec;
    const ObserverSite site = buildObserverSiteEast(p.latitude, p.eastLongitude, p.height, t.elements.deltaT);
    s.plan = planSite(t.elements, site, t.minAltitude);
    // The line formed once for every site where the context has it.
    if (s.horizonLine) {
        s.horizonView = sunAgainstHorizon(t.elements, site, *s.plan, *s.horizonLine);
    } else if (t.horizonLine) {
        s.horizonView = sunAgainstHorizon(t.elements, site, *s.plan, *t.horizonLine);
        s.horizonFile = t.horizonFile;
    } else if (t.horizon) {
        s.horizonView = sunAgainstHorizon(t.elements, site, *s.plan, *t.horizon);
        s.horizonFile = t.horizonFile;
    }
}

ReportSummary reportSites(Catalogue& c, const ReportRequest& o, OutputSink& out, const Notes& notes) {
    ReportSetting setting = openReport(c, o, notes);
    const TransitContext& t = setting.transit;
    const bool calendar = o.format == OutputFormat::ics;

    SitesFile sitesFile;
    if (!o.sitesFile.empty()) {
        const std::string problem = openSitesFile(o.sitesFile, sitesFile);
        if (!problem.empty()) throw failure(FailureKind::input, problem);
        if (notes && o.verbose) notes(sitesFile.understood);
        if (notes)
            for (const std::string& note : sitesFile.notes) notes(note);
        if (sitesFile.horizon >= 0) useSiteHorizons(setting, sitesFile.label);
    }

    SiteHorizons horizons;
    const Report report{setting, t, o, sitesFile, c, horizons};
    const unsigned jobs = jobCount(o.jobs);
    std::vector<Batch> batches(batchesPerWorker * jobs + 2);
    // The --site arguments first, then the file's rows; reading stops at the
    // end of the input, or soon after the output has failed.
    std::size_t nextArgument = 1;
    std::atomic<bool> outputFailed{false};
    auto readBatch = [&](std::size_t k) {
        Batch& b = batches[k];
        if (b.inputs.size() < sitesPerBatch) b.inputs.resize(sitesPerBatch);
        b.count = 0;
        while (b.count < sitesPerBatch && !outputFailed) {
            SiteInput& in = b.inputs[b.count];
            if (nextArgument <= o.sites.size()) {
                in.argument = nextArgument++;
            } else if (sitesFile.in && nextSiteRow(sitesFile, in.row)) {
                in.argument = 0;
            } else {
                break;
            }
            ++b.count;
        }
        return b.count > 0;
    };
    auto workBatch = [&](std::size_t k) {
        Batch& b = batches[k];
        b.text.clear();
        b.messages.clear();
        b.reported = b.taken = b.failed = 0;
        b.firstFailure.reset();
        for (std::size_t i = 0; i < b.count; ++i) workSite(report, b.inputs[i], b);
    };
    // The text's heading waits for the first site that is taken, so that a
    // run whose every site was refused writes only the messages; CSV and
    // JSON stay whole documents. A calendar opens at its first event (the
    // first site not faulted) and is written only if it has one.
    bool headed = false, anyReported = false, zonesMissingSaid = false;
    ReportSummary summary;
    auto say = [&](const std::string& words) {
        if (notes) notes(words);
    };
    auto writeHeading = [&] {
        if (!headed) writeOutput(out, reportOpening(t, o.format));
        headed = true;
    };
    if (o.format == OutputFormat::csv || o.format == OutputFormat::json) writeHeading();
    auto writeBatch = [&](std::size_t k) {
        const Batch& b = batches[k];
        for (const std::string& m : b.messages) {
            if (!m.empty()) say(m);
            else if (!zonesMissingSaid) say(c.zonesProblem + "; times are given in UTC alone");
            zonesMissingSaid = zonesMissingSaid || m.empty();
        }
        summary.failedSites += b.failed;
        summary.reported += b.reported;
        if (!summary.firstSiteFailure) summary.firstSiteFailure = b.firstFailure;
        if (b.taken > 0 && !calendar) writeHeading();
        if (b.reported == 0) return true;
        writeHeading();
        if (anyReported) writeOutput(out, siteSeparator(o.format));
        anyReported = true;
        if (writeOutput(out, b.text)) return true;
        outputFailed = true;
        return false;
    };
    bool writing = runPipeline(batches.size(), jobs, readBatch, workBatch, writeBatch);
    if (sitesFile.in && !sitesFile.reader.error.empty()) {
        const std::string words = sitesFile.label + ": " + sitesFile.reader.error + "; the rest of it is not read";
        say(words);
        ++summary.failedSites;
        if (!summary.firstSiteFailure) summary.firstSiteFailure = failure(FailureKind::input, words);
    }
    if (writing && headed) writing = writeOutput(out, reportClosing(o.format));
    if (!writing || !flushOutput(out)) throw outputFailure(out);
    return summary;
}

}  // namespace tr
