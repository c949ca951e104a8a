#pragma once

// The parsed records of a live collection, kept from one snapshot to the next. After an edit a
// snapshot differs from the one before in a document or two: comparing a document with the one
// kept under its id costs far less than parsing it, so only new and changed documents are parsed.
// A record is a pure function of its document's id and data, so one kept record stands for a
// fresh parse of an equal document. Documents are compared by value, never by address: the cloud
// layer may hand the same document over in a new copy.

#include "core/data/firestore/snapshots.h"
#include "core/data/firestore/tolerant_parse.h"
#include "core/data/firestore/value.h"

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorvel {

template <class T>
class ReusedRecords {
 public:
  // Each document's record, in the snapshot's order; a document that doesn't read has none and
  // is reported as what + ": skipped malformed document " + id (on every snapshot that holds
  // it, as it is parsed again each time). The records stay until the next read; documents no
  // longer in the snapshot are dropped.
  template <class Parse>
  std::vector<const T*> read(const cloud::QuerySnapshot& snapshot, Parse& parse, std::string_view what) {
    static const cloud::ValueMap kNoData;
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    const auto& documents = snapshot.documents();
    // Where each document was kept, found before anything moves: documents usually keep their
    // places, and only the first out of place pays for an index of the ids.
    std::vector<std::size_t> before(documents.size(), kNone);
    std::unordered_map<std::string_view, std::size_t> byId;
    for (std::size_t at = 0; at < documents.size(); ++at) {
      const std::string& id = documents[at].id();
      if (at < kept_.size() && kept_[at].id == id) {
        before[at] = at;
        continue;
      }
      if (byId.empty())
        for (std::size_t old = 0; old < kept_.size(); ++old) byId.emplace(kept_[old].id, old);
      if (const auto found = byId.find(id); found != byId.end()) before[at] = found->second;
    }
    std::vector<Kept> kept;
    kept.reserve(documents.size());
    for (std::size_t at = 0; at < documents.size(); ++at) {
      const cloud::DocumentSnapshot& document = documents[at];
      Kept* old = before[at] == kNone ? nullptr : &kept_[before[at]];
      // A malformed document keeps no record and is parsed (and reported) again; `taken` guards
      // against one id given twice.
      if (old && !old->taken && old->record && old->data == document.data()) {
        old->taken = true;
        kept.push_back(Kept{std::move(old->id), std::move(old->data), std::move(old->record), false});
        continue;
      }
      Kept fresh{document.id(), document.data(), std::nullopt, false};
      try {
        fresh.record.emplace(parse(document.id(), document.data() ? *document.data() : kNoData));
      } catch (...) {
        cloud::tolerant_parse_detail::reportCurrent(std::string(what) + ": skipped malformed document " +
                                                    document.id());
      }
      kept.push_back(std::move(fresh));
    }
    kept_ = std::move(kept);
    std::vector<const T*> records;
    records.reserve(kept_.size());
    for (const Kept& entry : kept_) records.push_back(entry.record ? &*entry.record : nullptr);
    return records;
  }

 private:
  struct Kept {
    std::string id;
    std::optional<cloud::ValueMap> data;
    std::optional<T> record;
    bool taken = false;
  };
  std::vector<Kept> kept_;
};

}  // namespace quorvel
