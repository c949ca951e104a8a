#pragma once

namespace quorvel {

// Whether staff accepted the records notice on this sales file; the shell's gate goes by this order.
enum class RecordsNotice { accepted, owedByOwner, required };

}  // namespace quorvel
