// The report of many sites as the columns of a data frame: numpy arrays
// allocated once, filled on every core with the GIL released from each
// site's plan (python/report_columns.h), the texts made Python strings on
// the calling thread while the next sites are computed.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <optional>
#include <string>
#include <vector>

#include "use_cases/catalogue.h"
#include "use_cases/use_cases.h"

namespace tr {

// A column of the sites' fields: float64 numbers, or texts (None and ""
// an empty field); None for a column of empty fields.
struct FieldColumn {
    pybind11::array_t<double> numbers;  // when `isNumber`
    std::vector<std::string> texts;
    bool isNumber = false;
    std::string text(std::size_t i) const;  // the field as a sites file would hold it
};
FieldColumn fieldColumn(const pybind11::object& column, std::size_t n);

struct SiteColumns {
    std::size_t count = 0;
    FieldColumn names, latitudes, longitudes, heights, places, zones;
    // A sites file's horizon column: each site's horizon profile file
    // (empty for the flat horizon); none without the column.
    std::optional<FieldColumn> horizons;
};

// `request` without its sites, `sites` of equal length; the site "site N"
// (from 1) in the notes. Returns (columns, notes): the columns a list of
// (name, array) in the CSV's order, then "site" (int64, the site's index
// from 0), "error_kind" and the instants (int64 ns, InstantColumn);
// numbers float64, flags int8 (1, 0, -1 empty), texts object arrays.
pybind11::tuple reportFrame(Catalogue& c, const ReportRequest& request, const SiteColumns& sites);

}  // namespace tr
