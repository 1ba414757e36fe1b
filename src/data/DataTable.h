#pragma once
// The shape every table of namespace Game shares: a row record whose bytes are its columns in
// order, and a manager holding the current row list, the lists filed by source name, and
// first-match / all-matches lookups by any column (plain linear scans, file order).
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/DynamicPacket.h"

class StringFileReader;

namespace Game {

// What the table file loader needs of a manager, whatever its row type.
class ITableManager : public Utility::Export::IDynamicData {
public:
    // Files the current row list under `folder` and stamps `_Folder` on its rows.
    // Refuses a name already filed (std::invalid_argument), changing nothing.
    virtual void SetDataTips(const std::string& folder) = 0;
    // Back to the freshly created state: an empty current list and nothing filed.
    virtual void Reset() = 0;
    virtual int Count() const = 0;
};

namespace detail {
// Column reads and writes, one packet operation per column.
inline void ReadColumn(Utility::Export::IDynamicPacket& p, int32_t& v) {
    v = p.ReadInt32();
}
inline void ReadColumn(Utility::Export::IDynamicPacket& p, float& v) {
    v = p.ReadFloat();
}
inline void ReadColumn(Utility::Export::IDynamicPacket& p, bool& v) {
    v = p.ReadBoolean();
}
inline void ReadColumn(Utility::Export::IDynamicPacket& p, std::string& v) {
    v = p.ReadString();
}
inline void ReadColumn(Utility::Export::IDynamicPacket& p, std::vector<int32_t>& v) {
    v = p.ReadListInt32();
}
inline void ReadColumn(Utility::Export::IDynamicPacket& p, std::vector<float>& v) {
    v = p.ReadListFloat();
}
template <typename T>
void WriteColumn(Utility::Export::IDynamicPacket& p, const T& v) {
    p.Write(v);
}

// Lookup equality: exact for numbers and text (ordinal); list columns match only the very
// same list object, never an equal copy.
template <typename T>
bool ColumnMatches(const T& column, const T& value) {
    return column == value;
}
template <typename T>
bool ColumnMatches(const std::vector<T>& column, const std::vector<T>& value) {
    return &column == &value;
}
}  // namespace detail

template <typename Row>
class DataTable : public ITableManager {
public:
    using RowPtr = std::shared_ptr<Row>;
    using RowList = std::vector<RowPtr>;

    DataTable() : DataList(std::make_shared<RowList>()) {}

    // The current rows in file order; scene objects may keep the row pointers.
    std::shared_ptr<RowList> DataList;
    // Source name -> the very list object that was current when it was filed.
    std::unordered_map<std::string, std::shared_ptr<RowList>> DataDic;

    int Count() const override { return static_cast<int>(DataList->size()); }
    const RowList& Rows() const { return *DataList; }

    // A new list becomes current; the previous list object stays wherever it was filed.
    void Deserialize(Utility::Export::IDynamicPacket& packet) override {
        DataList = std::make_shared<RowList>(packet.ReadPtrList<Row>());
    }
    void Serialize(Utility::Export::IDynamicPacket& packet) const override { packet.WriteRecords(*DataList); }

    void SetDataTips(const std::string& folder) override {
        if (!DataDic.emplace(folder, DataList).second)
            throw std::invalid_argument("table source already loaded: " + folder);
        for (auto& row : *DataList) row->_Folder = folder;
    }

    void SetFolder(const std::string& floder) {
        auto it = DataDic.find(floder);
        if (it != DataDic.end()) DataList = it->second;
    }

    // Empties the current list object itself (so a filed list empties too).
    void Clear() { DataList->clear(); }

    void Reset() override {
        DataList = std::make_shared<RowList>();
        DataDic.clear();
    }

    void CorrectString(StringFileReader& reader) {
        for (auto& row : *DataList) row->CorrectString(reader);
    }

protected:
    template <typename T>
    RowPtr FindFirst(T Row::*column, const T& value, const RowList* part) const {
        const RowList& rows = part ? *part : *DataList;
        for (const auto& row : rows)
            if (detail::ColumnMatches((*row).*column, value)) return row;
        return nullptr;
    }
    template <typename T>
    RowList FindAll(T Row::*column, const T& value) const {
        RowList out;
        for (const auto& row : *DataList)
            if (detail::ColumnMatches((*row).*column, value)) out.push_back(row);
        return out;
    }
};

}  // namespace Game

// ------------------------------------------------------------------ generators
// A table is declared once as a column list C(type, Column, column), in file order; these
// expand it into the row's members, its packet reads and writes, and the manager's lookups
// GetDataBy<Column>(column, part) and GetDataListBy<Column>(column).

#define ORV_ROW_MEMBER(type, Column, column) type Column{};
#define ORV_ROW_READ(type, Column, column) ::Game::detail::ReadColumn(packet, Column);
#define ORV_ROW_WRITE(type, Column, column) ::Game::detail::WriteColumn(packet, Column);
#define ORV_TABLE_LOOKUP(type, Column, column)                                          \
    RowPtr GetDataBy##Column(const type& column, const RowList* part = nullptr) const { \
        return FindFirst(&Row::Column, column, part);                                   \
    }                                                                                   \
    RowList GetDataListBy##Column(const type& column) const {                           \
        return FindAll(&Row::Column, column);                                           \
    }

#define ORV_DECLARE_TABLE(Name, COLUMNS)                                                                    \
    struct Data##Name : ::Utility::Export::IDynamicData {                                                   \
        std::string _Folder;                                                                                \
        COLUMNS(ORV_ROW_MEMBER)                                                                             \
        void Deserialize(::Utility::Export::IDynamicPacket& packet) override { COLUMNS(ORV_ROW_READ) }      \
        void Serialize(::Utility::Export::IDynamicPacket& packet) const override { COLUMNS(ORV_ROW_WRITE) } \
        void CorrectString(StringFileReader&) {}                                                            \
    };                                                                                                      \
    class Data##Name##Manager : public DataTable<Data##Name> {                                              \
    public:                                                                                                 \
        using Row = Data##Name;                                                                             \
        static Data##Name##Manager& Instance() {                                                            \
            static Data##Name##Manager instance;                                                            \
            return instance;                                                                                \
        }                                                                                                   \
        COLUMNS(ORV_TABLE_LOOKUP)                                                                           \
    };
