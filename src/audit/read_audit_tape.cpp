/*
 * Turns a tape text into audit documents. read_audit_tape first rejects text that is oversized or
 * that outline_tape cannot follow. It then parses each top-level element span on its own into one
 * reused pugixml document and hands each top-level DAT to a fresh document_reader. The reader
 * walks the DAT's subtree in document order with next_in_order, taking the first C as a receipt or
 * the first Z as a Z-report, and resolves each VD against the receipt lines read before it.
 * Numbers go through to_units and to_rate, so one malformed number aborts the whole read with a
 * walk_error.
 */
#include "audit/read_audit_tape.h"

#include <cstring>
#include <string>

#include <pugixml.hpp>

#include "audit/tape_units.h"
#include "tape/tape_outline.h"
#include "tape/tape_walker.h"

namespace ejscope::audit {

namespace {

// The next element after `node` within `root`, in document order, without recursion.
pugi::xml_node next_in_order(pugi::xml_node node, pugi::xml_node root) {
  // A first child comes before any sibling, so a subtree is finished before the walk moves on.
  if (pugi::xml_node child = node.first_child()) return child;
  // Climbs until an ancestor has a later sibling; stopping at root keeps the walk inside root's
  // subtree and ends it with an empty node.
  while (node != root) {
    if (pugi::xml_node sibling = node.next_sibling()) return sibling;
    node = node.parent();
  }
  return {};
}

bool named(pugi::xml_node node, const char* name) { return std::strcmp(node.name(), name) == 0; }

// Reads the attributes of one document; `slot` names it in a failure.
class document_reader {
 public:
  explicit document_reader(int slot) : slot_(slot) {}

  // A TS anywhere below, even inside C, sets the time from its TS attribute or else its text, and
  // the last one met wins. Only the first C or Z sets the kind, because any kind it sets,
  // including unknown_receipt, is no longer unknown. An absent DI becomes 0; a malformed one
  // throws.
  audit_document read(pugi::xml_node dat) {
    audit_document document;
    document.di = units(dat, "DI").value_or(0);
    document.fn = dat.attribute("FN").value();
    document.tn = dat.attribute("TN").value();
    document.zn = dat.attribute("ZN").value();
    for (pugi::xml_node node = dat.first_child(); node; node = next_in_order(node, dat)) {
      // The walk also visits text and comment nodes, which are skipped here.
      if (node.type() != pugi::node_element) continue;
      if (named(node, "TS")) {
        document.ts = node.attribute("TS") ? node.attribute("TS").value() : node.child_value();
      } else if (document.kind == document_kind::unknown && named(node, "C")) {
        read_receipt(node, document);
      } else if (document.kind == document_kind::unknown && named(node, "Z")) {
        document.kind = document_kind::z_report;
        read_z_report(node, document.z);
      }
    }
    return document;
  }

 private:
  // An absent attribute gives nothing and leaves the default to the caller; present but malformed
  // text throws with this document's slot, the element, the attribute and the raw text.
  std::optional<std::int64_t> units(pugi::xml_node node, const char* name) const {
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) return std::nullopt;
    std::optional<std::int64_t> value = to_units(attribute.value());
    if (!value) throw walk_error(slot_, node.name(), name, attribute.value(), "not a number");
    return value;
  }
  std::int64_t sum(pugi::xml_node node, const char* name) const { return units(node, name).value_or(0); }
  // Rates stay unrounded; an absent rate is 0, so a group without DTPR reads as having no levy
  // rate.
  double rate(pugi::xml_node node, const char* name) const {
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) return 0;
    std::optional<double> value = to_rate(attribute.value());
    if (!value) throw walk_error(slot_, node.name(), name, attribute.value(), "not a number");
    return *value;
  }
  // The braces follow tax_group's member order: code, TXPR, TXSM, DTSM, TXTY, DTPR.
  tax_group group(pugi::xml_node node) const {
    return {node.attribute("TX").value(), rate(node, "TXPR"), sum(node, "TXSM"), sum(node, "DTSM"), sum(node, "TXTY"),
            rate(node, "DTPR")};
  }

  void read_receipt(pugi::xml_node c, audit_document& document) const {
    // An absent T reads as 0 and so as a sale; any number other than 0, 1 or 2 gives
    // unknown_receipt.
    const std::int64_t type = sum(c, "T");
    document.kind = type == 0 ? document_kind::sale : type == 1 ? document_kind::return_sale
                  : type == 2 ? document_kind::service : document_kind::unknown_receipt;
    receipt& check = document.check;
    std::optional<tax_group> end_group;
    for (pugi::xml_node node = c.first_child(); node; node = next_in_order(node, c)) {
      if (node.type() != pugi::node_element) continue;
      const std::string name = node.name();
      // CP is the only refused line; P, PP and PT are sales. Lines are appended in tape order,
      // which read_cancel relies on.
      if (name == "P" || name == "PP" || name == "PT" || name == "CP") {
        check.operations.push_back({name == "CP" ? operation::role::refused : operation::role::sale, name,
                                    units(node, "N"), sum(node, "SM"), units(node, "Q"), units(node, "PRC"),
                                    std::nullopt, node.attribute("TX").value()});
      } else if (name == "D" || name == "S") {
        check.operations.push_back({name == "D" ? operation::role::discount : operation::role::surcharge, name,
                                    units(node, "N"), sum(node, "SM"), std::nullopt, std::nullopt, units(node, "NI"),
                                    node.attribute("TX").value()});
      } else if (name == "M") {
        check.payments.push_back({sum(node, "T"), sum(node, "SM"), sum(node, "RM"), sum(node, "SMM"), sum(node, "SMP")});
      } else if (name == "I" || name == "O") {
        (name == "I" ? check.cash_in : check.cash_out).push_back({sum(node, "T"), sum(node, "SM")});
      } else if (name == "VD") {
        // Resolved now, while operations holds only the lines before this VD, so a cancellation
        // never reaches a later line.
        read_cancel(node, check);
      } else if (name == "TX") {
        check.taxes.push_back(group(node));
      } else if (name == "E") {
        // Each E met overwrites NO, SM, SE and the void flag; FN replaces the DAT's FN only when
        // the E carries one.
        check.has_end = true;
        check.no = units(node, "NO");
        check.sm = sum(node, "SM");
        check.se = units(node, "SE");
        check.is_void = sum(node, "VD") == 1;
        if (node.attribute("FN")) check.fn = node.attribute("FN").value();
        // The E's own tax attributes are kept aside and used only when no TX child was found.
        if (node.attribute("TX") || node.attribute("TXPR") || node.attribute("TXSM")) end_group = group(node);
      }
    }
    // The TX children of the end, else its own tax attributes.
    if (check.taxes.empty() && end_group) check.taxes.push_back(*end_group);
  }

  // A VD cancels the operations its NI attribute and NI children name, each
  // the latest such operation before it that is not cancelled yet.
  void read_cancel(pugi::xml_node vd, receipt& check) const {
    std::vector<std::int64_t> named_lines;
    if (std::optional<std::int64_t> ni = units(vd, "NI")) named_lines.push_back(*ni);
    for (pugi::xml_node child : vd.children("NI")) {
      std::optional<std::int64_t> ni = to_units(child.child_value());
      if (!ni) throw walk_error(slot_, "NI", "", child.child_value(), "not a number");
      named_lines.push_back(*ni);
    }
    // A VD naming no line counts as unresolved, which later makes the total and VAT rules report
    // not checked.
    if (named_lines.empty()) ++check.cancels_unresolved;
    for (std::int64_t ni : named_lines) {
      // Searches from the newest line back. With lines N 1, 2, 1, a first VD NI=1 cancels the
      // third line, a second cancels the first, and a third finds none and counts as unresolved.
      auto it = check.operations.rbegin();
      while (it != check.operations.rend() && (it->cancelled || it->n != ni)) ++it;
      if (it == check.operations.rend()) {
        ++check.cancels_unresolved;
      } else {
        it->cancelled = true;
      }
    }
  }

  void read_z_report(pugi::xml_node z, z_report& report) const {
    report.no = units(z, "NO");
    // Starts at z itself, so the Z element's own rounding attributes count together with those of
    // every element below it.
    for (pugi::xml_node node = z; node; node = next_in_order(node, z)) {
      if (node.type() != pugi::node_element) continue;
      const std::string name = node.name();
      if (name == "TXS") report.taxes.push_back({node.attribute("TX").value(), sum(node, "SMI"), sum(node, "SMO")});
      // M and IO keys are the numeric T turned back to text, so "01" and "1" give the same key;
      // duplicate entries stay separate here.
      if (name == "M") report.payments.push_back({std::to_string(sum(node, "T")), sum(node, "SMI"), sum(node, "SMO")});
      if (name == "IO") report.cash.push_back({std::to_string(sum(node, "T")), sum(node, "SMI"), sum(node, "SMO")});
      if (name == "NC") {
        // Several NC elements add up; the optionals stay empty when there is no NC.
        report.nc_ni = report.nc_ni.value_or(0) + sum(node, "NI");
        report.nc_no = report.nc_no.value_or(0) + sum(node, "NO");
      }
      report.smim += sum(node, "SMIM");
      report.smip += sum(node, "SMIP");
      report.smom += sum(node, "SMOM");
      report.smop += sum(node, "SMOP");
    }
  }

  int slot_;
};

std::string rejected(const std::string& reason) { return "XML text rejected: " + reason; }

}  // namespace

std::vector<audit_document> read_audit_tape(std::string_view text) {
  if (text.size() > max_tape_bytes) throw walk_error(0, rejected("more bytes than a tape may hold"));
  const tape_outline outline = outline_tape(text);
  if (!outline.readable)
    throw walk_error(0, rejected("markup the audit cannot follow at byte " + std::to_string(outline.fault_at)));
  std::vector<audit_document> documents;
  pugi::xml_document element;
  for (const text_span& span : outline.elements) {
    // Top-level elements that are not DAT do not advance the slot, so a failure in one is labelled
    // with the next document's index.
    const int slot = static_cast<int>(documents.size());
    if (span.end - span.begin > max_element_bytes) throw walk_error(slot, rejected("a top-level element too large"));
    const pugi::xml_parse_result parsed =
        element.load_buffer(text.data() + span.begin, span.end - span.begin, pugi::parse_default, pugi::encoding_utf8);
    if (!parsed)
      throw walk_error(slot, rejected(std::string(parsed.description()) + " at byte " +
                                      std::to_string(span.begin + parsed.offset)));
    // Other top-level elements must still parse, but are then dropped.
    if (named(element.document_element(), "DAT")) documents.push_back(document_reader(slot).read(element.document_element()));
  }
  return documents;
}

}  // namespace ejscope::audit
