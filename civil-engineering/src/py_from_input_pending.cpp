// Stand-in for the runtime's py_from_input until its definition reaches this
// branch: weak, so the runtime's own definition takes its place when both are
// linked. Delete this file once qv-engine/src/py_boundary.cpp defines it.

#include <utility>
#include <vector>

#include "qv/coerced_value.hpp"
#include "qv/py_boundary.hpp"

namespace qv {

[[gnu::weak]] PyValue py_from_input(const CoercedValue& input) {
  switch (input.kind()) {
    case CoercedValue::Kind::Float: return PyValue::floating(input.as_float());
    case CoercedValue::Kind::Int: return PyValue::integer(input.as_int());
    case CoercedValue::Kind::Text: return py_new_str(input.as_text());
    case CoercedValue::Kind::Bool: return PyValue::boolean(input.as_bool());
    case CoercedValue::Kind::Vector: return py_new_float_list(input.as_vector());
    case CoercedValue::Kind::Matrix: {
      std::vector<PyValue> rows;
      for (const std::vector<double>& row : input.as_matrix()) rows.push_back(py_new_float_list(row));
      return py_new_list(std::move(rows));
    }
    case CoercedValue::Kind::Edges: {
      std::vector<PyValue> edges;
      for (const Edge& edge : input.as_edges()) {
        std::vector<PyValue> parts{py_new_str(edge.first), py_new_str(edge.second)};
        if (edge.weight) parts.push_back(PyValue::floating(*edge.weight));
        edges.push_back(py_new_tuple(std::move(parts)));
      }
      return py_new_list(std::move(edges));
    }
  }
  return PyValue::none();
}

}  // namespace qv
