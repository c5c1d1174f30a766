#pragma once

// The suite's file names that both programs use.

namespace nivra {

// The content packages' manifest: the launcher compares it in client mode,
// the updater records each package it installs in the local copy.
inline constexpr char kContentsManifest[] = "Update_Contents.txt";

// The unpacker: the updater starts it when a package waits, and an update
// delivers it as a staged copy that the launcher puts in service.
inline constexpr char kUnpacker[] = "MoxtelUSB.exe";

}  // namespace nivra
