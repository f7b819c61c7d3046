#pragma once

namespace qv {

// A complex number as its two parts. No default member values: it sits in
// PyValue's union.
struct ComplexPair {
  double re;
  double im;

  bool operator==(const ComplexPair&) const = default;
};

}  // namespace qv
