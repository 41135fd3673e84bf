#pragma once

#include "core/synth/SynthAddress.h"

namespace varnock {

// The areas of the instrument the program reads and writes.
constexpr SynthAddress kSystemAreaStart = 0x100000;
constexpr int kSystemAreaSize = 50;

constexpr SynthAddress kTimbreTempStart = 0x030000;
constexpr int kTimbreTempRecordSize = 16;
constexpr int kPartCount = 8;
constexpr int kPartTimbreSize = 7; // bytes of a timbre temporary record the program keeps
// The eight part records and one more, up to 0x03010F.
constexpr int kTimbreTempAreaSize = 144;

// The rhythm part's setup: four bytes for each of 64 keys from B1 up. The
// program carries it in the instrument's state but never edits it.
constexpr SynthAddress kRhythmSetupStart = 0x030110;
constexpr int kRhythmKeyCount = 64;
constexpr int kRhythmFirstKey = 35;
constexpr int kRhythmKeySize = 4;
constexpr int kRhythmSetupSize = kRhythmKeyCount * kRhythmKeySize;
// A key's tone: 0-63 the tone memory, 64-127 the rhythm tones (the last one
// is "OFF"); its level 0-100, panpot 0-14 and reverb switch.
constexpr int kRhythmTone = 0;
constexpr int kRhythmLevel = 1;
constexpr int kRhythmPanpot = 2;
constexpr int kRhythmReverbSwitch = 3;
constexpr int kRhythmToneCount = 128;
constexpr int kRhythmToneOff = 127;

constexpr SynthAddress kPatchTempStart = 0x030400;
constexpr int kPatchRecordSize = 38;

constexpr SynthAddress kToneTempStart = 0x040000;
constexpr int kToneRecordSize = 246;
constexpr int kToneTempCount = 8;
constexpr SynthAddress kToneStridePacked = 0x0176; // 246 bytes before the carry step

constexpr SynthAddress kTimbreMemoryStart = 0x050000;
constexpr SynthAddress kTimbreMemoryBankB = 0x050400;
constexpr int kTimbreMemoryRecordSize = 8;
// Timbre memory is read and saved 16 records (128 bytes) at a time.
constexpr int kTimbresPerBlock = 16;
constexpr SynthAddress kTimbreBlockStridePacked = 0x0100;

constexpr SynthAddress kPatchMemoryStart = 0x070000;
constexpr SynthAddress kPatchMemoryBankB = 0x071300;

constexpr int kMemorySlotCount = 128; // patch and timbre memory, banks A and B
constexpr int kBankSlotCount = 64;

constexpr SynthAddress kToneMemoryStart = 0x080000;
constexpr SynthAddress kToneMemoryBankB = 0x084000;
constexpr int kToneMemorySlotSize = 256;
constexpr SynthAddress kToneMemoryStridePacked = 0x0200;
constexpr int kToneMemoryCount = 64;

// Where the high bytes of tone memory (0x08) and of the system area (0x10 to
// 0x1F) end: a data set anywhere below counts as belonging to that area.
constexpr SynthAddress kToneMemoryRangeEnd = 0x090000;
constexpr SynthAddress kSystemRangeEnd = 0x200000;

constexpr SynthAddress kWriteRequestTone = 0x400000;   // + 2n for tone temporary area n
constexpr SynthAddress kWriteRequestTimbre = 0x400100; // + 2p for part p
constexpr SynthAddress kWriteRequestPatch = 0x400300;
constexpr int kWriteRequestSize = 2;

// A tone reference: a tone group byte and a tone number byte.
constexpr int kToneRefSize = 2;

// Patch record layout fixed by the memory map.
constexpr int kPatchToneRefs = 2; // the lower tone's reference, then the upper's
constexpr int kPatchLowerTone = kPatchToneRefs;
constexpr int kPatchUpperTone = kPatchToneRefs + kToneRefSize;
constexpr int kPatchName = 21;
constexpr int kPatchNameLength = 16;

// Timbre records (memory and temporary) start with the tone reference.
constexpr int kTimbreToneGroup = 0;
constexpr int kTimbreToneNumber = 1;

// System area bytes the instrument obeys and the program only carries.
constexpr int kSystemMasterTune = 0;
constexpr int kSystemReverbMode = 1;
constexpr int kSystemReverbTime = 2;
constexpr int kSystemReverbLevel = 3;
constexpr int kSystemPartialReserve = 4;  // parts 1-8, then the rhythm part
constexpr int kSystemReceiveChannel = 13; // parts 1-8, then the rhythm part
constexpr int kSystemVolume = 33;         // parts 1-8, then the rhythm part
constexpr int kSystemPanpot = 42;         // parts 1-8
constexpr int kRhythmPart = kPartCount;   // the index after parts 1-8 in the tables above

// Patch record fields beyond the tone references and the name.
constexpr int kPatchKeyMode = 0;
constexpr int kPatchSplitPoint = 1;
constexpr int kPatchKeyShift = 6; // lower, upper
constexpr int kPatchFineTune = 8;
constexpr int kPatchBenderRange = 10;
constexpr int kPatchAssignMode = 12;
constexpr int kPatchReverbSwitch = 14;
constexpr int kPatchReverbMode = 16;
constexpr int kPatchReverbTime = 17;
constexpr int kPatchReverbLevel = 18;
constexpr int kPatchBalance = 19;
constexpr int kPatchLevel = 20;

// Timbre record fields after the tone reference.
constexpr int kTimbreKeyShift = 2;
constexpr int kTimbreFineTune = 3;
constexpr int kTimbreBenderRange = 4;
constexpr int kTimbreAssignMode = 5;
constexpr int kTimbreReverbSwitch = 6;

enum ToneGroup : int { kGroupA = 0, kGroupB = 1, kGroupI = 2, kGroupR = 3 };
constexpr int kToneGroupCount = 4;
constexpr int kTonesPerGroup = 64;

SynthAddress TimbreTempAddress(int part);
SynthAddress PatchMemoryAddress(int slot);
SynthAddress TimbreMemoryAddress(int slot);
SynthAddress ToneMemoryAddress(int tone);
SynthAddress ToneWriteRequestAddress(int n);
SynthAddress TimbreWriteRequestAddress(int part);

} // namespace varnock
