// The Python extension transit._transit: the use cases of the command line
// behind a few functions, their outputs the command line's CSV texts (or
// their columns), so that every number is the command line's. Angles are
// degrees, north and east positive; heights metres; Delta-T seconds. The
// computation runs with the GIL released, on every core for a report.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "drawing/picture.h"
#include "numeric/arith.h"
#include "output/output_format.h"
#include "output/places_output.h"
#include "python/report_columns.h"
#include "python/report_frame.h"
#include "shipped_data/shipped_data.h"
#include "sites/horizon_file.h"
#include "sites/sites_file.h"
#include "text/csv_records.h"
#include "use_cases/parameters.h"
#include "use_cases/use_cases.h"

namespace py = pybind11;

namespace tr {
namespace {

// The process's catalogue, opened by configure() from the package's
// directory and shared by every call and thread.
std::unique_ptr<Catalogue> theCatalogue;
std::mutex catalogueLock;

Catalogue& catalogue() {
    std::lock_guard<std::mutex> hold(catalogueLock);
    if (!theCatalogue) throw failure(FailureKind::input, "the data directory was not configured");
    return *theCatalogue;
}

void configure(const std::string& root) {
    std::lock_guard<std::mutex> hold(catalogueLock);
    std::vector<std::filesystem::path> dirs{std::filesystem::path(".")};
    for (const std::filesystem::path& d : shippedDataDirs(root, "elements")) dirs.push_back(d);
    theCatalogue = std::make_unique<Catalogue>(DataLocations{dirs, {dirs.begin() + 1, dirs.end()}, root, {}});
}

// The Python exception of each kind of failure, made in the module's init.
PyObject* errorTypes[6] = {};
PyObject* baseError = nullptr;



std::string failureWords(const Failure& f) { return f.option.empty() ? f.words : optionWords(f); }

// Sets the request's field through the command line's parameter `option`,
// with its checks and words.
template <class Request>
void applyParameter(std::span<const Parameter<Request>> parameters, Request& r, std::string_view option,
                    std::string_view text) {
    for (const Parameter<Request>& p : parameters) {
        if (p.option != option) continue;
        const std::string problem = p.apply(r, text);
        if (!problem.empty()) throw usageFailure(std::string(option), problem);
        return;
    }
    throw failure(FailureKind::usage, "no parameter " + std::string(option));
}

Notes collect(std::vector<std::string>& into) {
    return [&into](std::string_view words) { into.emplace_back(words); };
}

// The horizon profile of a call, as the Python face passes it: None; a
// horizon file's path (read by the use case, which names it in its
// problems); ("inline", "az:alt,...") as the server's parameter reads it;
// or ("points", float64 array of (azimuth, altitude) rows), checked by the
// file's rules. A profile given is named "inline", as the server names its
// own. A bad one is a usage Failure of --horizon naming the point.
struct HorizonArgument {
    std::string file;
    std::optional<HorizonProfile> given;
};

HorizonArgument horizonArgument(const py::object& horizon) {
    HorizonArgument a;
    if (horizon.is_none()) return a;
    if (py::isinstance<py::str>(horizon)) {
        a.file = horizon.cast<std::string>();
        return a;
    }
    const auto [form, value] = horizon.cast<std::pair<std::string, py::object>>();
    HorizonReading r;
    if (form == "inline") {
        r = parseInlineHorizon(value.cast<std::string>());
    } else {
        const auto points = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(value);
        if (!points) PyErr_Clear();
        if (!points || points.ndim() != 2 || points.shape(1) != 2)
            throw usageFailure("--horizon", "needs (azimuth, altitude) pairs");
        std::vector<HorizonPoint> list;
        for (py::ssize_t i = 0; i < points.shape(0); ++i) list.push_back({points.at(i, 0), points.at(i, 1)});
        r = horizonOfPoints(std::move(list));
    }
    if (!r.profile) throw usageFailure("--horizon", r.problem);
    a.file = "inline";
    a.given = std::move(r.profile);
    return a;
}

// A picture of one site's transit (transit disc, transit sky) drawn in
// memory: the request's site, format, width, clock and horizon set through
// the command line's parameters, `draw` its use case. Returns (bytes,
// notes).
template <class Request>
py::tuple sitePicture(Request& r, std::span<const Parameter<Request>> parameters, const std::string& code,
                      const std::string& site, const std::string& format, const std::optional<std::string>& width,
                      const std::string& tz, const py::object& horizon,
                      void (*draw)(Catalogue&, const Request&, const Notes&)) {
    r.code = code;
    r.siteText = site;
    r.output = "(memory)";
    if (width) applyParameter(parameters, r, "--width", *width);
    if (!tz.empty()) applyParameter(parameters, r, "--tz", tz);
    for (const auto& [name, f] : pictureFormatNames)
        if (name == format) r.picture = f;
    if (!r.picture) throw usageFailure("--format", "\"" + format + "\" is none of png, svg, pdf");
    HorizonArgument h = horizonArgument(horizon);
    r.horizonFile = std::move(h.file);
    r.horizonGiven = std::move(h.given);
    OutputSink sink;
    sink.inMemory = true;
    r.memory = &sink;
    std::vector<std::string> notes;
    {
        py::gil_scoped_release free;
        r.site = siteArgumentRecord(1, r.siteText);
        resetArithmetic();
        draw(catalogue(), r, collect(notes));
    }
    return py::make_tuple(py::bytes(sink.buffer), notes);
}

// The CSV text's rows (its header first).
std::vector<std::vector<std::string>> csvRows(const std::string& text) {
    std::istringstream in(text);
    CsvReader reader;
    reader.in = &in;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> fields;
    while (readCsvRecord(reader, fields)) rows.push_back(fields);
    return rows;
}

// Rows as columns: those named in `numbers` float64 arrays (NaN where
// empty), in `flags` int8 arrays (1 true, 0 false, -1 empty), the others
// lists of texts.
py::list columnsOf(const std::vector<std::vector<std::string>>& rows, const std::vector<std::string>& numbers,
                   const std::vector<std::string>& flags) {
    py::list columns;
    if (rows.empty()) return columns;
    const std::size_t n = rows.size() - 1;
    for (std::size_t k = 0; k < rows[0].size(); ++k) {
        const std::string& name = rows[0][k];
        const auto field = [&](std::size_t i) -> const std::string& {
            static const std::string none;
            return k < rows[i + 1].size() ? rows[i + 1][k] : none;
        };
        if (std::find(numbers.begin(), numbers.end(), name) != numbers.end()) {
            py::array_t<double> a(static_cast<py::ssize_t>(n));
            auto v = a.mutable_unchecked<1>();
            for (std::size_t i = 0; i < n; ++i) {
                const std::string& f = field(i);
                double d = std::nan("");
                if (!f.empty()) {
                    const char* begin = f.data() + (f[0] == '+' ? 1 : 0);
                    const auto [end, ec] = std::from_chars(begin, f.data() + f.size(), d);
                    if (ec != std::errc() || end != f.data() + f.size()) d = std::nan("");
                }
                v(static_cast<py::ssize_t>(i)) = d;
            }
            columns.append(py::make_tuple(name, a));
        } else if (std::find(flags.begin(), flags.end(), name) != flags.end()) {
            py::array_t<std::int8_t> a(static_cast<py::ssize_t>(n));
            auto v = a.mutable_unchecked<1>();
            for (std::size_t i = 0; i < n; ++i)
                v(static_cast<py::ssize_t>(i)) = field(i) == "true" ? 1 : field(i) == "false" ? 0 : -1;
            columns.append(py::make_tuple(name, a));
        } else {
            py::list l(n);
            for (std::size_t i = 0; i < n; ++i) {
                const std::string& f = field(i);
                PyObject* s = PyUnicode_DecodeUTF8(f.data(), static_cast<py::ssize_t>(f.size()), "replace");
                if (!s) throw py::error_already_set();
                PyList_SET_ITEM(l.ptr(), static_cast<py::ssize_t>(i), s);
            }
            columns.append(py::make_tuple(name, l));
        }
    }
    return columns;
}

}  // namespace
}  // namespace tr

PYBIND11_MODULE(_transit, m) {
    using namespace tr;
    m.doc() = "The computation of transit's command line (see the package transit).";
    m.attr("__version__") = TRANSIT_VERSION;

    baseError = PyErr_NewException("transit.Error", PyExc_Exception, nullptr);
    m.attr("Error") = py::handle(baseError);
    const struct {
        FailureKind kind;
        const char* name;
        PyObject* also;
    } kinds[] = {{FailureKind::usage, "UsageError", PyExc_ValueError},
                 {FailureKind::notFound, "NotFound", PyExc_LookupError},
                 {FailureKind::siteRefused, "SiteError", PyExc_ValueError},
                 {FailureKind::computationFault, "ComputationFault", PyExc_ArithmeticError},
                 {FailureKind::input, "InputError", PyExc_OSError},
                 {FailureKind::output, "OutputError", PyExc_OSError}};
    for (const auto& k : kinds) {
        PyObject* bases = PyTuple_Pack(2, baseError, k.also);
        PyObject* type = PyErr_NewException((std::string("transit.") + k.name).c_str(), bases, nullptr);
        Py_DECREF(bases);
        errorTypes[static_cast<int>(k.kind)] = type;
        m.attr(k.name) = py::handle(type);
    }
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p) std::rethrow_exception(p);
        } catch (const Failure& f) {
            PyObject* type = errorTypes[static_cast<int>(f.kind)];
            py::object e = py::reinterpret_borrow<py::object>(type)(failureWords(f));
            e.attr("words") = failureWords(f);
            e.attr("kind") = std::string(failureKindWord(f.kind));
            e.attr("error_number") = f.errorNumber;
            PyErr_SetObject(type, e.ptr());
        }
    });

    m.def("configure", &configure, py::arg("root"),
          "Takes the shipped data from ROOT/data/KIND or ROOT/../share/transit/KIND.");

    m.def(
        "list_csv",
        [](std::optional<std::string> planet, std::optional<std::string> from, std::optional<std::string> to) {
            ListRequest r;
            r.format = OutputFormat::csv;
            if (planet) applyParameter(listParameters(), r, "--planet", *planet);
            if (from) applyParameter(listParameters(), r, "--from", *from);
            if (to) applyParameter(listParameters(), r, "--to", *to);
            std::vector<std::string> notes;
            OutputSink sink;
            sink.inMemory = true;
            {
                py::gil_scoped_release free;
                resetArithmetic();
                listTransits(catalogue(), r, sink, collect(notes));
            }
            return py::make_tuple(py::bytes(sink.buffer), notes);
        },
        py::arg("planet"), py::arg("start"), py::arg("end"));

    m.def(
        "report_frame",
        [](const std::string& code, py::object names, py::object latitudes, py::object longitudes, py::object heights,
           py::object places, py::object zones, py::object horizons, const std::string& tz,
           const std::string& minAltitude, const std::string& deltaT, const std::string& calendar,
           const py::object& horizon, unsigned jobs) {
            const std::size_t n = py::len(latitudes.is_none() ? places : latitudes);
            const SiteColumns sites{n,
                                    fieldColumn(names, n),
                                    fieldColumn(latitudes, n),
                                    fieldColumn(longitudes, n),
                                    fieldColumn(heights, n),
                                    fieldColumn(places, n),
                                    fieldColumn(zones, n),
                                    horizons.is_none() ? std::nullopt : std::optional(fieldColumn(horizons, n))};
            ReportRequest request;
            HorizonArgument h = horizonArgument(horizon);
            request.horizonFile = std::move(h.file);
            request.horizonGiven = std::move(h.given);
            request.code = code;
            request.format = OutputFormat::csv;
            request.jobs = jobs;
            if (!tz.empty()) applyParameter(reportParameters(), request, "--tz", tz);
            if (!minAltitude.empty()) applyParameter(reportParameters(), request, "--min-altitude", minAltitude);
            if (!deltaT.empty()) applyParameter(reportParameters(), request, "--delta-t", deltaT);
            applyParameter(reportParameters(), request, "--calendar", calendar);
            // The flags a computation of this thread left raised (a NaN
            // compared) are no fault of the element file read next.
            resetArithmetic();
            return reportFrame(catalogue(), request, sites);
        },
        py::arg("code"), py::arg("names"), py::arg("latitudes"), py::arg("longitudes"), py::arg("heights"),
        py::arg("places"), py::arg("zones"), py::arg("horizons"), py::arg("tz"), py::arg("min_altitude"),
        py::arg("delta_t"), py::arg("calendar"), py::arg("horizon"), py::arg("jobs"));

    m.def(
        "map_grid_csv",
        [](const std::string& code, const std::string& step, const std::string& deltaT, unsigned jobs) {
            MapRequest r;
            r.code = code;
            r.output = "(memory)";
            r.gridCsv = true;
            r.csvWarningBytes = std::numeric_limits<std::uint64_t>::max();
            r.jobs = jobs;
            applyParameter(mapParameters(), r, "--grid", step);
            if (!deltaT.empty()) applyParameter(mapParameters(), r, "--delta-t", deltaT);
            OutputSink sink;
            sink.inMemory = true;
            r.memory = &sink;
            std::vector<std::string> notes;
            {
                py::gil_scoped_release free;
                resetArithmetic();
                drawWorldMap(catalogue(), r, collect(notes));
            }
            return py::make_tuple(py::bytes(sink.buffer), notes);
        },
        py::arg("code"), py::arg("step"), py::arg("delta_t"), py::arg("jobs"));

    m.def(
        "csv_columns",
        [](const std::string& text, const std::vector<std::string>& numbers, const std::vector<std::string>& flags) {
            return columnsOf(csvRows(text), numbers, flags);
        },
        py::arg("text"), py::arg("numbers"), py::arg("flags"));

    m.def(
        "places_csv",
        [](const std::string& query, const std::string& near, const std::string& limit) {
            PlacesRequest r;
            r.query = query;
            r.format = OutputFormat::csv;
            if (!near.empty()) applyParameter(placesParameters(), r, "--near", near);
            applyParameter(placesParameters(), r, "--limit", limit);
            std::string text;
            {
                py::gil_scoped_release free;
                text = placesListing(findPlaceListing(catalogue(), r), OutputFormat::csv);
            }
            return py::bytes(text);
        },
        py::arg("query"), py::arg("near"), py::arg("limit"));

    m.def(
        "site",
        [](const std::string& text) {
            ResolvedSite s;
            {
                py::gil_scoped_release free;
                s = resolveSite(catalogue(), siteArgumentRecord(1, text), ZoneOverride{});
            }
            if (!s.site) throw failure(s.refusalKind, s.refusal);
            py::dict d;
            d["name"] = s.site->name;
            d["latitude"] = s.site->latitude;
            d["longitude"] = s.site->eastLongitude;
            d["height"] = s.site->height;
            d["time_zone"] = s.zone ? py::object(py::str(s.zone->name)) : py::object(py::none());
            d["place"] = s.site->place;
            d["notes"] = s.notes;
            return d;
        },
        py::arg("text"));

    m.def(
        "disc",
        [](const std::string& code, const std::string& site, const std::string& up, const std::string& view,
           const std::string& format, std::optional<std::string> width, const std::string& tz,
           const py::object& horizon) {
            DiscRequest r;
            applyParameter(discParameters(), r, "--up", up);
            applyParameter(discParameters(), r, "--view", view);
            return sitePicture(r, discParameters(), code, site, format, width, tz, horizon, &drawSiteDisc);
        },
        py::arg("code"), py::arg("site"), py::arg("up"), py::arg("view"), py::arg("format"), py::arg("width"),
        py::arg("tz"), py::arg("horizon"));

    m.def(
        "sky",
        [](const std::string& code, const std::string& site, const std::string& format,
           std::optional<std::string> width, const std::string& tz, std::optional<std::string> minAltitude,
           const py::object& horizon) {
            SkyRequest r;
            if (minAltitude) applyParameter(skyParameters(), r, "--min-altitude", *minAltitude);
            return sitePicture(r, skyParameters(), code, site, format, width, tz, horizon, &drawSkyChart);
        },
        py::arg("code"), py::arg("site"), py::arg("format"), py::arg("width"), py::arg("tz"), py::arg("min_altitude"),
        py::arg("horizon"));
}
