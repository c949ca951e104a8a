// The one source of the targets that build a shared precompiled header.
