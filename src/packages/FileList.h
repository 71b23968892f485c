#pragma once
// A package's file list: every file of an installed package with its exact length in bytes.
// Read from the packaged assets (AssetRoot/<folder>.txt) and, after an install, made from the
// files written. A missing key leaves its field empty.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace brisklet {

struct FileListData {
    std::optional<std::string> name;  // relative to the package folder: a plain file name
    std::int64_t size = 0;
};

struct FileList {
    std::optional<std::vector<FileListData>> data;
};

template <class Visit>
void visitJsonFields(FileListData& r, Visit&& field) {
    field("name", r.name);
    field("size", r.size);
}

template <class Visit>
void visitJsonFields(FileList& r, Visit&& field) {
    field("data", r.data);
}

// For dumps: the same shape as the file on disk (absent values are null).
void to_json(nlohmann::json& j, const FileListData& entry);
void to_json(nlohmann::json& j, const FileList& list);

}  // namespace brisklet
