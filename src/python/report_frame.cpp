#include "python/report_frame.h"

#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "civil_time/calendar.h"
#include "contact/event_kind.h"
#include "numeric/parallel_runner.h"
#include "output/report_fields.h"
#include "output/report_output.h"
#include "planning/visibility.h"
#include "python/report_columns.h"
#include "sites/site_syntax.h"

namespace py = pybind11;

namespace tr {

namespace {

// Sites computed together, as the report's batches: a few batches a
// worker in flight, their texts made Python strings in order meanwhile.
constexpr std::size_t sitesPerBatch = 128;
constexpr std::size_t batchesPerWorker = 4;
constexpr std::size_t rowsPerSite = 5;

// A double as the shortest fixed-point text that reads back as it, the
// form the site syntax reads ("nan" and "inf" for those).
std::string plainNumber(double v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char buffer[400];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed).ptr;
    return std::string(buffer, end);
}

// A new reference to a str of UTF-8 text (bytes that are not replaced).
PyObject* newText(std::string_view v) {
    if (std::all_of(v.begin(), v.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; })) {
        PyObject* s = PyUnicode_New(static_cast<Py_ssize_t>(v.size()), 127);
        if (s) std::memcpy(PyUnicode_DATA(s), v.data(), v.size());
        return s;
    }
    return PyUnicode_DecodeUTF8(v.data(), static_cast<Py_ssize_t>(v.size()), "replace");
}

// The strs of texts that repeat (the empty text, and in a few columns
// classes, events, zones, kinds of failure): one object each, shared by
// their rows; each column remembers the text it was last asked for on
// each row of a site.
struct TextCache {
    PyObject* emptyText = PyUnicode_New(0, 127);
    std::map<std::string, PyObject*, std::less<>> objects;
    std::array<std::array<std::pair<std::string, PyObject*>, rowsPerSite>, textColumnNames.size()> last{};
    ~TextCache() {
        Py_XDECREF(emptyText);
        for (auto& [text, object] : objects) Py_DECREF(object);
    }
    PyObject* empty() {
        Py_XINCREF(emptyText);
        return emptyText;
    }
    PyObject* get(std::size_t column, std::size_t row, std::string_view v) {
        auto& [lastText, lastObject] = last[column][row];
        if (!lastObject || lastText != v) {
            auto at = objects.find(v);
            if (at == objects.end()) {
                PyObject* s = newText(v);
                if (!s) return nullptr;
                at = objects.emplace(std::string(v), s).first;
            }
            lastText.assign(v);
            lastObject = at->second;
        }
        Py_INCREF(lastObject);
        return lastObject;
    }
};

// The column made before `c` whose text on the same row `c` most often
// has: a crossing of the minimum altitude is sunrise or sunset itself at
// the default minimum altitude, 0.
std::optional<TextColumn> sharedWith(TextColumn c) {
    switch (c) {
        case TextColumn::minAltitudeRise: return TextColumn::sunrise;
        case TextColumn::minAltitudeSet: return TextColumn::sunset;
        case TextColumn::minAltitudeRiseLocal: return TextColumn::sunriseLocal;
        case TextColumn::minAltitudeSetLocal: return TextColumn::sunsetLocal;
        default: return std::nullopt;
    }
}

// The texts shared through the cache: the zones, the countries, the civil
// dates and any word of the others that FixedWords lacks; the others
// (names, errors, times) are made for each site or row.
bool cachedColumn(TextColumn c) {
    return c == TextColumn::visibility || c == TextColumn::event || c == TextColumn::timeZone ||
           c == TextColumn::errorKind || c == TextColumn::country || c == TextColumn::civilDate;
}

// The strs of the texts that every report repeats: the empty text, the
// classes, the events, the kinds of failure and the calendars' words.
// Made before the sites, so that the workers put them in their rows,
// counting the references that the calling thread then adds.
struct FixedWords {
    std::vector<PyObject*> objects;  // the empty text, then each column's
    std::array<std::vector<std::string_view>, textColumnNames.size()> words;
    std::array<int, textColumnNames.size()> first{};  // the index of each column's first word in `objects`
    FixedWords() {
        for (Visibility v : allVisibilities) words[static_cast<std::size_t>(TextColumn::visibility)].push_back(visibilityName(v));
        for (EventKind e : allEvents) words[static_cast<std::size_t>(TextColumn::event)].push_back(eventName(e));
        for (FailureKind k : {FailureKind::usage, FailureKind::notFound, FailureKind::siteRefused,
                              FailureKind::computationFault, FailureKind::input, FailureKind::output})
            words[static_cast<std::size_t>(TextColumn::errorKind)].push_back(failureKindWord(k));
        for (Calendar k : {Calendar::gregorian, Calendar::julian})
            words[static_cast<std::size_t>(TextColumn::calendar)].push_back(calendarWord(k));
        add("");
        for (std::size_t c = 0; c < words.size(); ++c) {
            first[c] = static_cast<int>(objects.size());
            for (std::string_view w : words[c]) add(w);
        }
    }
    FixedWords(const FixedWords&) = delete;
    FixedWords& operator=(const FixedWords&) = delete;
    ~FixedWords() {
        for (PyObject* o : objects) Py_DECREF(o);
    }
    void add(std::string_view w) {
        PyObject* s = newText(w);
        if (!s) throw py::error_already_set();
        objects.push_back(s);
    }
    // The index in `objects` of the text `v` of column `c`, -1 when it is
    // none of them.
    int find(std::size_t c, std::string_view v) const {
        if (v.empty()) return 0;
        for (std::size_t k = 0; k < words[c].size(); ++k)
            if (words[c][k] == v) return first[c] + static_cast<int>(k);
        return -1;
    }
};

struct FrameBatch {
    std::size_t first = 0, count = 0;
    std::vector<SiteTexts> texts;
    // Of each site, each column's rows left for the calling thread to make
    // a str for (bit r for row r), so that it need not read the slots the
    // workers wrote to find them.
    std::vector<std::array<std::uint8_t, textColumnNames.size()>> toMake;
    std::vector<std::size_t> references;  // of each fixed word, put in the batch's rows
    std::vector<std::string> messages;    // in site order
    bool zonesMissing = false;
};

template <class T>
T* dataOf(py::array& a) {
    return static_cast<T*>(a.mutable_data());
}

}  // namespace

std::string FieldColumn::text(std::size_t i) const {
    if (isNumber) return plainNumber(numbers.data()[i]);
    return i < texts.size() ? texts[i] : std::string();
}

FieldColumn fieldColumn(const py::object& column, std::size_t n) {
    FieldColumn f;
    if (column.is_none()) return f;
    if (py::isinstance<py::array>(column)) {
        const py::array arr = py::reinterpret_borrow<py::array>(column);
        const char kind = arr.dtype().kind();
        if (kind == 'f' || kind == 'i' || kind == 'u') {
            f.numbers = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(arr.attr("ravel")());
            f.isNumber = true;
            if (static_cast<std::size_t>(f.numbers.size()) != n)
                throw failure(FailureKind::usage, "the site columns differ in length");
            return f;
        }
    }
    f.texts.reserve(n);
    for (const py::handle item : column) {
        if (item.is_none()) f.texts.emplace_back();
        else if (py::isinstance<py::str>(item)) f.texts.push_back(item.cast<std::string>());
        else f.texts.push_back(plainNumber(item.cast<double>()));
    }
    if (f.texts.size() != n) throw failure(FailureKind::usage, "the site columns differ in length");
    return f;
}

py::tuple reportFrame(Catalogue& c, const ReportRequest& request, const SiteColumns& sites) {
    const std::size_t n = sites.count;
    const std::size_t capacity = rowsPerSite * n;
    // Without a profile the horizon's columns are not in the frame, nor
    // without civil dates theirs: left empty, neither filled nor moved
    // (their data null).
    const bool horizon = !request.horizonFile.empty() || request.horizonGiven || sites.horizons;
    const auto length = [&](bool horizonOnly, bool civilOnly = false) {
        return (horizonOnly && !horizon) || (civilOnly && !request.civilDates) ? 0 : capacity;
    };
    std::vector<py::array> numbers, flags, instants, objects;
    for (std::size_t k = 0; k < numberColumnNames.size(); ++k)
        numbers.push_back(py::array_t<double>(length(horizonColumn(static_cast<NumberColumn>(k)))));
    for (std::size_t k = 0; k < flagColumnNames.size(); ++k)
        flags.push_back(py::array_t<std::int8_t>(length(horizonColumn(static_cast<FlagColumn>(k)))));
    for (std::size_t k = 0; k < instantColumnNames.size(); ++k)
        instants.push_back(py::array_t<std::int64_t>(capacity));
    py::array siteIndex = py::array_t<std::int64_t>(capacity);
    // Object arrays as numpy makes them in C: every slot NULL until written
    // (a NULL is released as none), the pages touched as they are filled.
    for (std::size_t k = 0; k < textColumnNames.size(); ++k)
        objects.push_back(py::array(
            py::dtype("O"),
            std::vector<py::ssize_t>{static_cast<py::ssize_t>(
                length(horizonColumn(static_cast<TextColumn>(k)), civilColumn(static_cast<TextColumn>(k))))}));
    std::vector<double*> numberData;
    std::vector<std::int8_t*> flagData;
    std::vector<std::int64_t*> instantData;
    std::vector<PyObject**> objectData;
    const auto dataOrNull = [](auto* data, py::array& a) { return a.size() > 0 ? data : nullptr; };
    for (py::array& a : numbers) numberData.push_back(dataOrNull(dataOf<double>(a), a));
    for (py::array& a : flags) flagData.push_back(dataOrNull(dataOf<std::int8_t>(a), a));
    for (py::array& a : instants) instantData.push_back(dataOf<std::int64_t>(a));
    for (py::array& a : objects) objectData.push_back(dataOrNull(dataOf<PyObject*>(a), a));
    std::int64_t* siteData = dataOf<std::int64_t>(siteIndex);

    std::vector<std::string> notes;
    std::string heading;
    std::size_t rows = 0;
    TextCache cache;
    const FixedWords words;
    {
        py::gil_scoped_release free;
        ReportSetting setting = openReport(c, request, [&notes](std::string_view said) { notes.emplace_back(said); });
        if (sites.horizons) useSiteHorizons(setting, "sites");
        SiteHorizons horizons;
        const TransitContext& t = setting.transit;
        heading = reportOpening(t, OutputFormat::csv);
        const auto columnsAt = [&](std::size_t row) {
            RowColumns r;
            for (std::size_t k = 0; k < r.numbers.size(); ++k) r.numbers[k] = numberData[k] ? numberData[k] + row : nullptr;
            for (std::size_t k = 0; k < r.flags.size(); ++k) r.flags[k] = flagData[k] ? flagData[k] + row : nullptr;
            for (std::size_t k = 0; k < r.instants.size(); ++k) r.instants[k] = instantData[k] + row;
            return r;
        };
        // The fixed words of the site's rows put in place, the other slots
        // NULL for the calling thread to fill (the pages of the object
        // arrays are thus mapped on the workers).
        const auto placeWords = [&](std::size_t i, FrameBatch& b, std::size_t j) {
            const SiteTexts& texts = b.texts[j];
            for (std::size_t col = 0; col < textColumnNames.size(); ++col) {
                b.toMake[j][col] = 0;
                if (!objectData[col]) continue;
                PyObject** slots = objectData[col] + rowsPerSite * i;
                std::uint8_t toMake = 0;
                for (std::size_t r = 0; r < rowsPerSite; ++r) {
                    const int w = r < texts.rows ? words.find(col, texts.text(static_cast<TextColumn>(col), r)) : -1;
                    slots[r] = w < 0 ? nullptr : words.objects[static_cast<std::size_t>(w)];
                    if (w >= 0) ++b.references[static_cast<std::size_t>(w)];
                    else if (r < texts.rows) toMake = static_cast<std::uint8_t>(toMake | 1u << r);
                }
                b.toMake[j][col] = toMake;
            }
        };
        const auto workSite = [&](std::size_t i, FrameBatch& b, SiteTexts& texts) {
            SiteRecord record;
            record.where = "site " + std::to_string(i + 1);
            record.name = sites.names.text(i);
            record.zone = sites.zones.text(i);
            const std::string place = sites.places.text(i), height = sites.heights.text(i);
            const std::string latitude = sites.latitudes.text(i), longitude = sites.longitudes.text(i);
            record.parsed = place.empty() ? siteFromFields(record.name, latitude, longitude, height)
                                          : placeFromFields(record.name, place, height);
            const RowColumns at = columnsAt(rowsPerSite * i);
            const std::string name = record.name;
            const std::string horizonFile = sites.horizons ? sites.horizons->text(i) : std::string();
            ReportSite taken = takeReportSite(c, setting, std::move(record));
            takeSiteHorizon(horizons, t, horizonFile, taken);
            for (const std::string& note : taken.resolved.notes) b.messages.push_back(taken.where + ": " + note);
            if (!taken.outcome) {
                fillRefusedSite({name, latitude, longitude, height}, taken.resolved.refusalKind,
                                taken.resolved.refusal, at, texts);
                return;
            }
            b.zonesMissing = b.zonesMissing || taken.resolved.zonesMissing;
            SiteOutcome& s = *taken.outcome;
            const std::optional<FatalError> fault = catchFault([&] {
                planReportSite(t, s);
                fillPlannedSite(t, s, at, texts);
            });
            if (fault) {
                s.plan.reset();
                s.horizonView.reset();
                s.fault = *fault;
                fillFaultedSite(t, s, at, texts);
            }
        };

        // By default a core is left to the calling thread, which makes the
        // strs while the workers compute: it is the one that cannot wait.
        const unsigned jobs = request.jobs ? request.jobs : std::max(1u, jobCount(0) - 1);
        std::vector<FrameBatch> batches(batchesPerWorker * jobs + 2);
        std::size_t nextSite = 0;
        bool zonesMissingSaid = false;
        const auto read = [&](std::size_t k) {
            FrameBatch& b = batches[k];
            b.first = nextSite;
            b.count = std::min(sitesPerBatch, n - nextSite);
            nextSite += b.count;
            return b.count > 0;
        };
        const auto work = [&](std::size_t k) {
            FrameBatch& b = batches[k];
            b.texts.resize(sitesPerBatch);
            b.toMake.resize(sitesPerBatch);
            b.messages.clear();
            b.zonesMissing = false;
            b.references.assign(words.objects.size(), 0);
            for (std::size_t j = 0; j < b.count; ++j) {
                workSite(b.first + j, b, b.texts[j]);
                placeWords(b.first + j, b, j);
            }
        };
        // In site order: the rows moved down to follow the rows before
        // them (a site refused or faulted has one), the texts made strs.
        const auto write = [&](std::size_t k) {
            FrameBatch& b = batches[k];
            for (std::string& m : b.messages) notes.push_back(std::move(m));
            if (b.zonesMissing && !zonesMissingSaid) notes.push_back(c.zonesProblem + "; times are given in UTC alone");
            zonesMissingSaid = zonesMissingSaid || b.zonesMissing;
            py::gil_scoped_acquire hold;
            for (std::size_t w = 0; w < words.objects.size(); ++w)
                Py_SET_REFCNT(words.objects[w], Py_REFCNT(words.objects[w]) + static_cast<Py_ssize_t>(b.references[w]));
            b.references.assign(words.objects.size(), 0);
            // The texts a few sites ahead asked for from the workers' caches
            // while this site's strs are made: read one by one they stall.
            const auto prefetch = [&](std::size_t j) {
                if (j >= b.count) return;
                const SiteTexts& ahead = b.texts[j];
                const char* spans = reinterpret_cast<const char*>(&ahead.spans);
                for (std::size_t at = 0; at < sizeof ahead.spans; at += 64) __builtin_prefetch(spans + at);
                for (std::size_t at = 0; at < ahead.buffer.size(); at += 64) __builtin_prefetch(ahead.buffer.data() + at);
                __builtin_prefetch(&b.toMake[j]);
            };
            prefetch(0);
            prefetch(1);
            for (std::size_t j = 0; j < b.count; ++j) {
                prefetch(j + 2);
                const std::size_t i = b.first + j, from = rowsPerSite * i;
                const SiteTexts& texts = b.texts[j];
                const std::size_t count = texts.rows;
                if (from != rows) {
                    for (double* d : numberData)
                        if (d) std::memmove(d + rows, d + from, count * sizeof *d);
                    for (std::int8_t* d : flagData)
                        if (d) std::memmove(d + rows, d + from, count * sizeof *d);
                    for (std::int64_t* d : instantData) std::memmove(d + rows, d + from, count * sizeof *d);
                    // The words' references move with them; the slots left
                    // are NULL again.
                    for (PyObject** d : objectData) {
                        if (!d) continue;
                        std::memmove(d + rows, d + from, count * sizeof *d);
                        std::fill(d + std::max(rows + count, from), d + from + count, nullptr);
                    }
                }
                for (std::size_t r = 0; r < count; ++r) siteData[rows + r] = static_cast<std::int64_t>(i);
                for (std::size_t col = 0; col < textColumnNames.size(); ++col) {
                    const TextColumn column = static_cast<TextColumn>(col);
                    PyObject** slots = objectData[col] + rows;
                    // A site's text made once for its rows, a row's for itself.
                    PyObject* shared = nullptr;
                    for (unsigned toMake = b.toMake[j][col]; toMake != 0; toMake &= toMake - 1) {
                        const auto r = static_cast<std::size_t>(std::countr_zero(toMake));
                        if (shared && !textOfRow(column)) {
                            Py_INCREF(shared);
                            slots[r] = shared;
                            continue;
                        }
                        const std::string_view v = texts.text(column, r);
                        PyObject* s = nullptr;
                        if (const std::optional<TextColumn> same = sharedWith(column);
                            same && texts.text(*same, r) == v) {
                            s = objectData[static_cast<std::size_t>(*same)][rows + r];
                            Py_XINCREF(s);
                        }
                        if (!s) s = cachedColumn(column) ? cache.get(col, r, v) : newText(v);
                        if (!s) throw py::error_already_set();
                        slots[r] = shared = s;
                    }
                }
                rows += count;
            }
            return true;
        };
        try {
            runPipeline(batches.size(), jobs, read, work, write);
        } catch (...) {
            // The rows not written hold words whose references were not
            // added: they are dropped before the arrays release theirs.
            for (PyObject** d : objectData)
                if (d) std::fill(d + rows, d + capacity, nullptr);
            throw;
        }
    }

    // The arrays cut to the rows written.
    if (rows < capacity) {
        const auto cut = [&](py::array& a) {
            if (a.size() > 0) a.attr("resize")(rows, py::arg("refcheck") = false);
        };
        for (py::array& a : numbers) cut(a);
        for (py::array& a : flags) cut(a);
        for (py::array& a : instants) cut(a);
        cut(siteIndex);
        for (py::array& a : objects)
            if (a.size() > 0) a = a[py::slice(0, static_cast<py::ssize_t>(rows), 1)].attr("copy")();
    }
    // The CSV's header names the columns in order.
    py::list columns;
    const auto add = [&](std::string_view name) {
        for (std::size_t k = 0; k < numberColumnNames.size(); ++k)
            if (numberColumnNames[k] == name) return columns.append(py::make_tuple(name, numbers[k]));
        for (std::size_t k = 0; k < flagColumnNames.size(); ++k)
            if (flagColumnNames[k] == name) return columns.append(py::make_tuple(name, flags[k]));
        for (std::size_t k = 0; k < textColumnNames.size(); ++k)
            if (textColumnNames[k] == name) return columns.append(py::make_tuple(name, objects[k]));
        throw failure(FailureKind::computationFault, "the report's column " + std::string(name) + " is not filled");
    };
    while (!heading.empty() && (heading.back() == '\n' || heading.back() == '\r')) heading.pop_back();
    for (std::size_t at = 0; at <= heading.size();) {
        const std::size_t end = std::min(heading.find(',', at), heading.size());
        add(std::string_view(heading).substr(at, end - at));
        at = end + 1;
    }
    columns.append(py::make_tuple("site", siteIndex));
    add("error_kind");
    for (std::size_t k = 0; k < instantColumnNames.size(); ++k)
        columns.append(py::make_tuple(instantColumnNames[k], instants[k]));
    return py::make_tuple(columns, notes);
}

}  // namespace tr
