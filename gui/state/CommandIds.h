#pragma once

namespace varnock {

// The frame's menu commands; a part-indexed command is its range's first id
// plus the part (or partial) number.
namespace CommandId {
constexpr int kHelp = 241;
constexpr int kHelpIndex = 242;
constexpr int kOpenLibrary = 1001;
constexpr int kSaveLibrary = 1002;
constexpr int kRefresh = 1003;
constexpr int kExit = 1004;
constexpr int kCompare = 1005;
constexpr int kSystem = 2000;
constexpr int kTimbre = 3000;   // .. 3007
constexpr int kToneEdit = 4000; // .. 4007
constexpr int kToneItem = 4100; // the "&Tone" item until the mode test replaces it
constexpr int kPatch = 5000;
constexpr int kKeyboard = 6001;
constexpr int kSetup = 6002;
constexpr int kSelectTone = 6100;   // .. 6107
constexpr int kSelectTimbre = 6200; // .. 6207
constexpr int kAbout = 7001;
constexpr int kCopyPartial = 8100;  // .. 8103
constexpr int kPastePartial = 8200; // .. 8203
constexpr int kMutate = 8300;
// The tone edit window's tools.
constexpr int kMorph = 8400;
constexpr int kMutateOptions = 8401;
// Renders the tone to a WAV file.
constexpr int kRenderTone = 8402;
constexpr int kHillClimber = 8403;
constexpr int kParameterSets = 8404;
constexpr int kBlend = 8405;
constexpr int kNudgeToward = 8500; // .. 8507, toward part 1-8's tone
constexpr int kNudgeAway = 8510;   // .. 8517
constexpr int kStorePatch = 9001;
constexpr int kSaveTone = 10000;   // .. 10007
constexpr int kSaveTimbre = 10100; // .. 10107
constexpr int kStoreTimbre = 10108;
constexpr int kUndo = 11001;
constexpr int kRedo = 11002;
constexpr int kHistory = 11003;
constexpr int kMidiMonitor = 12000; // the tools
constexpr int kCollection = 12001;
constexpr int kVirtualPanel = 12002;
constexpr int kPartRange = 8;
constexpr int kPartialRange = 4;
constexpr int kLastPart = kPartRange - 1;
constexpr int kLastPartial = kPartialRange - 1;
} // namespace CommandId

} // namespace varnock
