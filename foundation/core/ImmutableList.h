#pragma once

#include <cstddef>
#include <stdexcept>
#include <vector>

// Read-only view of a list, without copying: later changes of the list show through.
// The view must not outlive the list. It has no way to change the list.
template <typename T>
class ImmutableList {
public:
    using const_iterator = typename std::vector<T>::const_iterator;

    explicit ImmutableList(const std::vector<T>* list) : list_(list) {
        if (list_ == nullptr) throw std::invalid_argument("ImmutableList: missing list");
    }
    explicit ImmutableList(const std::vector<T>& list) : list_(&list) {}
    // A temporary would be gone before the view is read.
    explicit ImmutableList(const std::vector<T>&&) = delete;

    // Bounds-checked (throws std::out_of_range).
    const T& operator[](size_t index) const { return list_->at(index); }
    int IndexOf(const T& item) const {
        for (size_t i = 0; i < list_->size(); ++i)
            if ((*list_)[i] == item) return static_cast<int>(i);
        return -1;
    }
    int Count() const { return static_cast<int>(list_->size()); }
    bool IsReadOnly() const { return true; }
    bool Contains(const T& item) const { return IndexOf(item) >= 0; }

    // Copies every entry into `array` starting at `arrayIndex`; throws when it does not fit.
    void CopyTo(std::vector<T>& array, size_t arrayIndex) const {
        if (arrayIndex > array.size() || array.size() - arrayIndex < list_->size())
            throw std::out_of_range("ImmutableList::CopyTo: destination too small");
        for (size_t i = 0; i < list_->size(); ++i) array[arrayIndex + i] = (*list_)[i];
    }

    const_iterator begin() const { return list_->cbegin(); }
    const_iterator end() const { return list_->cend(); }

private:
    const std::vector<T>* list_;
};

namespace CollectionExtensions {
template <typename T>
ImmutableList<T> ToImmutable(const std::vector<T>& list) {
    return ImmutableList<T>(list);
}
template <typename T>
ImmutableList<T> ToImmutable(const std::vector<T>&&) = delete;
}  // namespace CollectionExtensions
