#pragma once
// The report component's parameter fields, as data. Linux has no report engine:
// the holder fills the records; nothing reads them out of report files.
#include <string>
#include <vector>

#include "Exceptions.h"

enum class TCrParamFieldType {
    pfNumber,
    pfCurrency,
    pfBoolean,
    pfDate,
    pfString,
    pfDateTime,
    pfTime,
    pfInteger,
    pfColor,
    pfChar,
    pfLong,
    pfStringHandle,
    pfNoValue
};

enum class TCrParamInfoValueType { vtRange, vtDiscrete, vtDiscreteAndRange };

// A list whose item access raises the collection's index error.
template <class T>
class TCrpeCollection {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    T& operator[](int i) {
        Check(i);
        return items_[static_cast<std::size_t>(i)];
    }
    const T& operator[](int i) const {
        Check(i);
        return items_[static_cast<std::size_t>(i)];
    }
    T& Add(T item = T()) {
        items_.push_back(std::move(item));
        return items_.back();
    }
    void Clear() { items_.clear(); }

private:
    void Check(int i) const {
        if (i < 0 || i >= Count()) throw EListError("Índice de lista fuera de límites (" + std::to_string(i) + ")");
    }
    std::vector<T> items_;
};

struct TCrpePromptValue {
    std::string Text;
    std::string Description;
};

struct TCrpeParamRange {
    std::string RangeStart;
    std::string RangeEnd;
};

struct TCrpeParamFieldInfo {
    bool AllowMultipleValues = false;
    TCrParamInfoValueType ValueType = TCrParamInfoValueType::vtDiscrete;
};

struct TCrpeParamFieldsItem {
    std::string Name;
    std::string Prompt;
    std::string PromptValue;
    std::string CurrentValue;
    std::string ReportName;  // not empty when the field belongs to a subreport
    TCrParamFieldType ParamType = TCrParamFieldType::pfString;
    bool ValueLimit = false;
    std::string ValueMin;
    std::string ValueMax;
    std::string BrowseField;
    TCrpeParamFieldInfo Info;
    TCrpeCollection<TCrpePromptValue> PromptValues;
    TCrpeCollection<TCrpeParamRange> Ranges;
};

class TCrpe {
public:
    TCrpeCollection<TCrpeParamFieldsItem> ParamFields;
};
