#pragma once

#include <cstdint>
#include <string>

#include "core/synth/ToneRecord.h"

namespace varnock {

class CollectionIndex;

// Where tones made by exploring are kept: "favourites" beside the index.
std::string FavouriteFolder(const std::string& indexPath);

// Keeps tone among the collection's favourites. The index holds only what
// library files hold, so the tone first gets a file of its own in folder
// (made when missing), named after the tone and never over another; the
// folder is then scanned and the tone's record there marked a favourite with
// comment. kCollectionOk and the file's path in written, else
// kCollectionFailed with the reason in error.
int KeepFavouriteTone(CollectionIndex& index, const std::string& folder, const ToneRecord& tone,
                      std::uint8_t deviceId, const std::string& comment, std::string& written,
                      std::string& error);

} // namespace varnock
