#pragma once

// The versions of the legal documents in force, compared for equality only. A new terms version
// asks every owner to accept again; a new privacy version alone asks nobody.

namespace quorvel {

inline constexpr const char* currentTermsVersion = "2026-10-12";
inline constexpr const char* currentPrivacyVersion = "2026-10-12";

}  // namespace quorvel
