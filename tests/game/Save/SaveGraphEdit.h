#pragma once
// Editing a save's graph by member path, to make the damaged and older files the load meets:
// "equipment.coins", "unitAttributes[3]", "challenges.challenges[5].<Active>k__BackingField"
// (an index into a generic list reaches its entries).
#include <gtest/gtest.h>
#include <nrbf/graph.h>
#include <nrbf/writer.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace save_test {

struct Step {
  std::string member;  // empty for an index step
  long index = -1;
};

inline std::vector<Step> Steps(std::string_view path) {
  std::vector<Step> out;
  std::string cur;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    if (c == '.' || c == '[') {
      if (!cur.empty()) out.push_back({cur});
      cur.clear();
      if (c == '[') {
        const std::size_t end = path.find(']', i);
        out.push_back({"", std::stol(std::string(path.substr(i + 1, end - i - 1)))});
        i = end;
      }
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back({cur});
  return out;
}

// The slot (member value or array element) a path names.
inline nrbf::Value& SlotAt(nrbf::Graph& g, std::string_view path) {
  nrbf::Value* slot = nullptr;
  nrbf::Value root(*g.root);
  nrbf::Value* current = &root;
  for (const Step& s : Steps(path)) {
    const auto ref = current->AsRef();
    if (!ref) throw std::runtime_error("no object at " + std::string(path));
    if (s.index >= 0) {
      nrbf::ArrayObject* a = g.GetArray(*ref);
      if (!a) {  // a generic list: its items
        nrbf::ClassObject& list = g.Class(*ref);
        a = g.GetArray(*list.Find("_items")->AsRef());
      }
      slot = &a->elements.at(std::size_t(s.index));
    } else {
      slot = g.Class(*ref).Find(s.member);
      if (!slot) throw std::runtime_error("no member " + s.member + " in " + std::string(path));
    }
    current = slot;
  }
  return *slot;
}

// The record holding the last member of a path, and that member's position.
inline std::pair<nrbf::ClassObject*, std::size_t> OwnerOf(nrbf::Graph& g, std::string_view path) {
  const std::size_t dot = path.rfind('.');
  nrbf::ClassObject* owner =
      dot == std::string_view::npos ? &g.Class(*g.root) : &g.Class(*SlotAt(g, path.substr(0, dot)).AsRef());
  const std::string name(dot == std::string_view::npos ? path : path.substr(dot + 1));
  for (std::size_t i = 0; i < owner->layout.memberNames.size(); ++i) {
    if (owner->layout.memberNames[i] == name) return {owner, i};
  }
  throw std::runtime_error("no member " + std::string(path));
}

inline void RemoveMember(nrbf::Graph& g, std::string_view path) {
  auto [owner, i] = OwnerOf(g, path);
  owner->layout.memberNames.erase(owner->layout.memberNames.begin() + long(i));
  owner->layout.memberTypes.erase(owner->layout.memberTypes.begin() + long(i));
  owner->values.erase(owner->values.begin() + long(i));
}

// Replaces a member's value and declared type (the value's own type).
inline void SetMember(nrbf::Graph& g, std::string_view path, nrbf::Value v) {
  auto [owner, i] = OwnerOf(g, path);
  owner->layout.memberTypes[i] = v.IsNull() ? owner->layout.memberTypes[i] : g.TypeOf(v);
  owner->values[i] = v;
}

// Keeps the first n entries of the array or list a path names.
inline void Shorten(nrbf::Graph& g, std::string_view path, std::size_t n) {
  const nrbf::Ref r = *SlotAt(g, path).AsRef();
  if (nrbf::ArrayObject* a = g.GetArray(r)) {
    a->elements.resize(n);
    return;
  }
  nrbf::ClassObject& list = g.Class(r);
  g.Array(*list.Find("_items")->AsRef()).elements.resize(n);
  *list.Find("_size") = nrbf::Primitive::FromInt32(int(n));
}

// A new inline enumeration value of the class the path's current value has.
inline nrbf::Value EnumLike(nrbf::Graph& g, std::string_view path, int value) {
  const nrbf::ClassObject& old = g.Class(*SlotAt(g, path).AsRef());
  const nrbf::Ref e = g.AddClass(old.layout.name, *old.layout.library);
  g.Class(e).valueType = true;
  g.Class(e).Add("value__", nrbf::MemberType::OfPrimitive(nrbf::PrimitiveType::Int32),
                 nrbf::Primitive::FromInt32(value));
  return e;
}

inline std::vector<std::uint8_t> Bytes(const nrbf::Graph& g) {
  auto out = nrbf::Write(g);
  if (!out) {
    ADD_FAILURE() << out.error().ToString();
    return {};
  }
  return out.value();
}

}  // namespace save_test
