#pragma once
// The tape as the audit sees it: per document the header, and the receipt's
// operations, payments, cash lines and end, or the Z-report's totals, with
// every sum a whole count (kopecks, thousandths). Texts are the tape's
// windows-1251 bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ejscope::audit {

enum class document_kind { sale, return_sale, service, unknown_receipt, z_report, unknown };

// A line that counts in the receipt's total: P (and its forms PP, PT), CP, D, S.
struct operation {
  enum class role { sale, refused, discount, surcharge };
  role what = role::sale;
  std::string element;  // "P", "PP", "PT", "CP", "D", "S"
  std::optional<std::int64_t> n;
  std::int64_t sm = 0;
  std::optional<std::int64_t> q, prc;  // sale lines
  std::optional<std::int64_t> ni;      // D and S: the line they apply to
  std::string tx;
  bool cancelled = false;
};

struct payment {
  std::int64_t t = 0, sm = 0, rm = 0, smm = 0, smp = 0;
};

struct cash_line {  // I (in) or O (out) of a service receipt
  std::int64_t t = 0, sm = 0;
};

struct tax_group {  // a TX of the end, or the end's own tax attributes
  std::string tx;
  double txpr = 0;
  std::int64_t txsm = 0, dtsm = 0, txty = 0;
  double dtpr = 0;
};

struct receipt {
  std::vector<operation> operations;
  std::vector<payment> payments;
  std::vector<cash_line> cash_in, cash_out;
  int cancels_unresolved = 0;  // VD entries that name no operation before them
  bool has_end = false;
  std::optional<std::int64_t> no;
  std::int64_t sm = 0;
  std::optional<std::int64_t> se;
  bool is_void = false;
  std::optional<std::string> fn;  // FN of the end
  std::vector<tax_group> taxes;
};

struct z_total {  // TXS by its tax code, M by its form, IO by its form
  std::string key;
  std::int64_t smi = 0, smo = 0;
};

struct z_report {
  std::optional<std::int64_t> no;
  std::vector<z_total> taxes, payments, cash;
  std::int64_t smim = 0, smip = 0, smom = 0, smop = 0;  // rounding down/up of the sums in and out
  std::optional<std::int64_t> nc_ni, nc_no;
};

struct audit_document {
  std::int64_t di = 0;
  std::string fn, tn, zn;
  std::string ts;  // the TS text, YYYYMMDDhhmmss
  document_kind kind = document_kind::unknown;
  receipt check;
  z_report z;
};

}  // namespace ejscope::audit
