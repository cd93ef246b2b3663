// Run bookkeeping of attributed strings over a treap keyed implicitly by
// text position: every node is one run and knows how many characters and
// runs its subtree holds, so a position is found by walking down, and an
// edit splits the tree at its two ends, puts the new runs in between and
// joins the pieces again, merging equal neighbours at each seam.
#include "Platform/Foundation/StyledText/AttributeRuns.hpp"

#include "Platform/Foundation/Values/LargeBuffer.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ns {

struct AttributeRuns::Node {
    Integer length = 0;  // characters of this run
    Attributes attributes;
    std::uint32_t priority = 0;
    Integer total = 0;  // characters of the subtree
    Integer runs = 0;   // runs of the subtree
    std::unique_ptr<Node> left;
    std::unique_ptr<Node> right;

    static void* operator new(std::size_t size);
    static void operator delete(void* node, std::size_t size);
};

namespace {

// Run nodes come from slabs of 2 MiB, each mapped at once with huge-page
// advice: the hundreds of thousands of runs of a long styled text would
// otherwise touch fresh memory 4 KiB at a time, and those page faults cost
// more than all the rest of reading the text. Freed nodes are reused by the
// next ones; the slabs stay for the life of the process. Under the address
// sanitizer nodes are allocated one by one, so that it still sees misuse.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kNodesFromSlabs = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kNodesFromSlabs = false;
#else
constexpr bool kNodesFromSlabs = true;
#endif
#else
constexpr bool kNodesFromSlabs = true;
#endif

template <std::size_t NodeSize>
class NodeSlabs {
public:
    static NodeSlabs& shared() {
        // Never destroyed: nodes of static texts are freed after main returns.
        static NodeSlabs* const slabs = new NodeSlabs;
        return *slabs;
    }

    void* allocate() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (free_) {
            FreeNode* node = free_;
            free_ = node->next;
            return node;
        }
        if (static_cast<std::size_t>(end_ - next_) < NodeSize) addSlab();
        void* node = next_;
        next_ += NodeSize;
        return node;
    }

    void release(void* memory) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto* node = static_cast<FreeNode*>(memory);
        node->next = free_;
        free_ = node;
    }

private:
    struct FreeNode {
        FreeNode* next;
    };
    static constexpr std::size_t kSlabSize = 2 * 1024 * 1024;

    void addSlab() {
        auto* slab = static_cast<std::byte*>(std::aligned_alloc(kSlabSize, kSlabSize));
        if (!slab) throw std::bad_alloc();
        prepareLargeBufferForWriting(slab, kSlabSize);
        next_ = slab;
        end_ = slab + kSlabSize;
    }

    std::mutex mutex_;
    FreeNode* free_ = nullptr;
    std::byte* next_ = nullptr;
    std::byte* end_ = nullptr;
};

}  // namespace

void* AttributeRuns::Node::operator new(std::size_t size) {
    if (!kNodesFromSlabs || size != sizeof(Node)) return ::operator new(size);
    return NodeSlabs<sizeof(Node)>::shared().allocate();
}

void AttributeRuns::Node::operator delete(void* node, std::size_t size) {
    if (!kNodesFromSlabs || size != sizeof(Node)) return ::operator delete(node, size);
    NodeSlabs<sizeof(Node)>::shared().release(node);
}

struct AttributeRuns::Tree {
    using Ptr = std::unique_ptr<Node>;
    using Pair = std::pair<Ptr, Ptr>;

    static std::uint32_t nextPriority() {
        // The shape only affects speed, never results: a cheap per-thread
        // xorshift is enough.
        thread_local std::uint32_t state = 2463534242u;
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }

    static Integer total(const Ptr& node) { return node ? node->total : 0; }
    static Integer runs(const Ptr& node) { return node ? node->runs : 0; }

    static void update(Node& node) {
        node.total = node.length + total(node.left) + total(node.right);
        node.runs = 1 + runs(node.left) + runs(node.right);
    }

    static Ptr make(Integer length, Attributes attributes) {
        auto node = std::make_unique<Node>();
        node->length = length;
        node->attributes = std::move(attributes);
        node->priority = nextPriority();
        update(*node);
        return node;
    }

    static Ptr clone(const Ptr& node) {
        if (!node) return nullptr;
        auto copy = std::make_unique<Node>();
        copy->length = node->length;
        copy->attributes = node->attributes;
        copy->priority = node->priority;
        copy->total = node->total;
        copy->runs = node->runs;
        copy->left = clone(node->left);
        copy->right = clone(node->right);
        return copy;
    }

    // Every run of `a` comes before every run of `b`; no coalescing.
    static Ptr merge(Ptr a, Ptr b) {
        if (!a) return b;
        if (!b) return a;
        if (a->priority >= b->priority) {
            a->right = merge(std::move(a->right), std::move(b));
            update(*a);
            return a;
        }
        b->left = merge(std::move(a), std::move(b->left));
        update(*b);
        return b;
    }

    // The first `position` characters and the rest; a run across the cut
    // becomes two runs with the same attributes.
    static Pair split(Ptr node, Integer position) {
        if (!node) return {};
        const Integer leftTotal = total(node->left);
        if (position <= leftTotal) {
            auto [before, after] = split(std::move(node->left), position);
            node->left = std::move(after);
            update(*node);
            return {std::move(before), std::move(node)};
        }
        if (position >= leftTotal + node->length) {
            auto [before, after] = split(std::move(node->right), position - leftTotal - node->length);
            node->right = std::move(before);
            update(*node);
            return {std::move(node), std::move(after)};
        }
        const Integer inside = position - leftTotal;
        Ptr tail = make(node->length - inside, node->attributes);
        node->length = inside;
        Ptr right = std::move(node->right);
        update(*node);
        return {std::move(node), merge(std::move(tail), std::move(right))};
    }

    static Node* first(const Ptr& node) {
        Node* at = node.get();
        while (at && at->left) at = at->left.get();
        return at;
    }

    static Node* last(const Ptr& node) {
        Node* at = node.get();
        while (at && at->right) at = at->right.get();
        return at;
    }

    static void lengthenLast(Node& node, Integer extra) {
        if (node.right) lengthenLast(*node.right, extra); else node.length += extra;
        update(node);
    }

    // Joins two pieces of text, merging the runs at the seam when equal.
    static Ptr join(Ptr a, Ptr b) {
        if (a && b && equalAttributes(last(a)->attributes, first(b)->attributes)) {
            auto [head, rest] = split(std::move(b), first(b)->length);
            lengthenLast(*a, head->length);
            b = std::move(rest);
        }
        return merge(std::move(a), std::move(b));
    }

    // A tree of already coalesced runs, in text order.
    static Ptr build(std::vector<Run>& list) {
        Ptr tree;
        for (Run& run : list) tree = merge(std::move(tree), make(run.range.length, std::move(run.attributes)));
        return tree;
    }

    // In-order walk from the run holding `position`, with each run's start.
    template <typename Visit>
    static void walkFrom(const Ptr& root, Integer position, Visit&& visit) {
        std::vector<std::pair<Node*, Integer>> pending;  // nodes still to visit, with their run's start
        Node* at = root.get();
        Integer base = 0;  // characters before `at`'s subtree
        while (at) {
            const Integer start = base + total(at->left);
            if (position < start) {
                pending.emplace_back(at, start);
                at = at->left.get();
            } else if (position >= start + at->length && at->right) {
                base = start + at->length;
                at = at->right.get();
            } else {
                pending.emplace_back(at, start);
                break;
            }
        }
        while (!pending.empty()) {
            auto [node, start] = pending.back();
            pending.pop_back();
            if (!visit(*node, start)) return;
            const Integer end = start + node->length;
            for (Node* next = node->right.get(); next; next = next->left.get()) pending.emplace_back(next, end + total(next->left));
        }
    }
};

AttributeRuns::AttributeRuns() = default;
AttributeRuns::~AttributeRuns() = default;
AttributeRuns::AttributeRuns(AttributeRuns&& other) noexcept = default;
AttributeRuns& AttributeRuns::operator=(AttributeRuns&& other) noexcept = default;

AttributeRuns::AttributeRuns(Integer length, Attributes attributes) : length_(length) {
    if (length > 0) root_ = Tree::make(length, attributes ? std::move(attributes) : emptyAttributes());
}

AttributeRuns::AttributeRuns(const AttributeRuns& other) : root_(Tree::clone(other.root_)), length_(other.length_) {}

AttributeRuns& AttributeRuns::operator=(const AttributeRuns& other) {
    if (this != &other) {
        root_ = Tree::clone(other.root_);
        length_ = other.length_;
    }
    return *this;
}

const AttributeRuns::Attributes& AttributeRuns::emptyAttributes() {
    static const Attributes empty = std::make_shared<const Dictionary>();
    return empty;
}

bool AttributeRuns::equalAttributes(const Attributes& a, const Attributes& b) {
    return a == b || a->isEqualToDictionary(*b);
}

Integer AttributeRuns::count() const { return Tree::runs(root_); }

AttributeRuns::Run AttributeRuns::runAtIndex(Integer index) const {
    const Node* at = root_.get();
    Integer base = 0;
    while (at) {
        const Integer start = base + Tree::total(at->left);
        if (index < start && at->left) {
            at = at->left.get();
        } else if (index >= start + at->length && at->right) {
            base = start + at->length;
            at = at->right.get();
        } else {
            return {MakeRange(start, at->length), at->attributes};
        }
    }
    return {MakeRange(0, 0), emptyAttributes()};
}

void AttributeRuns::forEachRun(Range range, const std::function<bool(const Run&)>& visit) const {
    if (!root_ || range.length <= 0) return;
    Tree::walkFrom(root_, range.location, [&](const Node& node, Integer start) {
        if (start >= range.max()) return false;
        return visit({MakeRange(start, node.length), node.attributes});
    });
}

AttributeRuns::DerivedAttributes::DerivedAttributes(std::function<Dictionary(const Dictionary&)> derive)
    : derive_(std::move(derive)) {}

AttributeRuns::DerivedAttributes::~DerivedAttributes() = default;

const AttributeRuns::Attributes& AttributeRuns::DerivedAttributes::of(const Attributes& source) {
    const Attributes& from = source ? source : emptyAttributes();
    auto [entry, isNew] = bySource_.try_emplace(from.get());
    if (!isNew) return entry->second.second;
    // The source is kept, so that its address names it for as long as this lives.
    entry->second.first = from;
    Dictionary made = derive_(*from);
    // Different sources often make equal results (every size of a face made
    // the base size): the first equal one made is shared. Only so many are
    // compared, so that a text of very many distinct styles costs no more
    // than one comparison list per run.
    for (const Attributes& known : distinct_) {
        if (known->isEqualToDictionary(made)) return entry->second.second = known;
    }
    auto shared = std::make_shared<const Dictionary>(std::move(made));
    if (distinct_.size() < kComparedResults) distinct_.push_back(shared);
    return entry->second.second = std::move(shared);
}

void AttributeRuns::transformAttributes(Range range, const std::function<Dictionary(const Dictionary&)>& transform) {
    if (range.length <= 0) return;
    auto [before, rest] = Tree::split(std::move(root_), range.location);
    auto [inside, after] = Tree::split(std::move(rest), range.length);
    // Runs that share a dictionary share its result: each distinct dictionary
    // is transformed once, so a text of a million runs in a few styles gets a
    // few new dictionaries, not a million. The runs take their new attributes
    // in their own nodes: restyling a long text makes no second tree beside
    // the first (run nodes stay with the process once made, so a second tree
    // would stay resident after the restyle too).
    DerivedAttributes derived(transform);
    const Node* previous = nullptr;
    bool neighboursMerge = false;
    Tree::walkFrom(inside, 0, [&](Node& node, Integer) {
        // The source stays alive in `derived`, so its address names it while the node moves on.
        node.attributes = derived.of(node.attributes);
        if (previous && equalAttributes(previous->attributes, node.attributes)) neighboursMerge = true;
        previous = &node;
        return true;
    });
    if (neighboursMerge) {
        // Runs that became equal merge again: the list of the coalesced
        // runs, then the old nodes go before the new ones are made.
        std::vector<Run> changed;
        Tree::walkFrom(inside, 0, [&](const Node& node, Integer start) {
            if (!changed.empty() && equalAttributes(changed.back().attributes, node.attributes)) {
                changed.back().range.length += node.length;
            } else {
                changed.push_back({MakeRange(start, node.length), node.attributes});
            }
            return true;
        });
        inside.reset();
        inside = Tree::build(changed);
    }
    root_ = Tree::join(Tree::join(std::move(before), std::move(inside)), std::move(after));
}

void AttributeRuns::setAttributes(Range range, Attributes attributes) {
    if (range.length <= 0) return;
    if (!attributes) attributes = emptyAttributes();
    auto [before, rest] = Tree::split(std::move(root_), range.location);
    auto [inside, after] = Tree::split(std::move(rest), range.length);
    root_ = Tree::join(Tree::join(std::move(before), Tree::make(range.length, std::move(attributes))), std::move(after));
}

void AttributeRuns::replace(Range range, const AttributeRuns& inserted) {
    auto [before, rest] = Tree::split(std::move(root_), range.location);
    auto [removed, after] = Tree::split(std::move(rest), range.length);
    removed.reset();
    root_ = Tree::join(Tree::join(std::move(before), Tree::clone(inserted.root_)), std::move(after));
    length_ += inserted.length_ - range.length;
}

AttributeRuns AttributeRuns::subruns(Range range) const {
    AttributeRuns result;
    result.length_ = range.length;
    std::vector<Run> list;
    forEachRun(range, [&](const Run& run) {
        const Integer start = std::max(run.range.location, range.location);
        const Integer end = std::min(run.range.max(), range.max());
        list.push_back({MakeRange(start - range.location, end - start), run.attributes});
        return true;
    });
    result.root_ = Tree::build(list);
    return result;
}

AttributeRuns AttributeRuns::transformed(const std::function<Dictionary(const Dictionary&)>& transform) const& {
    DerivedAttributes derived(transform);
    Appender appender;
    forEachRun(MakeRange(0, length_), [&](const Run& run) {
        appender.append(run.range.length, derived.of(run.attributes));
        return true;
    });
    return appender.finish();
}

AttributeRuns AttributeRuns::transformed(const std::function<Dictionary(const Dictionary&)>& transform) && {
    // A list of half a node a run stands between the old tree and the new.
    DerivedAttributes derived(transform);
    std::vector<Run> list;
    list.reserve(static_cast<size_t>(count()));
    forEachRun(MakeRange(0, length_), [&](const Run& run) {
        list.push_back({run.range, derived.of(run.attributes)});
        return true;
    });
    root_.reset();
    length_ = 0;
    Appender appender;
    for (Run& run : list) appender.append(run.range.length, std::move(run.attributes));
    return appender.finish();
}

bool AttributeRuns::isEqual(const AttributeRuns& other) const {
    if (length_ != other.length_ || count() != other.count()) return false;
    std::vector<Run> theirs;
    theirs.reserve(static_cast<std::size_t>(other.count()));
    other.forEachRun(MakeRange(0, other.length_), [&](const Run& run) {
        theirs.push_back(run);
        return true;
    });
    std::size_t at = 0;
    bool equal = true;
    forEachRun(MakeRange(0, length_), [&](const Run& run) {
        const Run& their = theirs[at++];
        equal = run.range.location == their.range.location && run.range.length == their.range.length &&
                equalAttributes(run.attributes, their.attributes);
        return equal;
    });
    return equal;
}

// ---------------------------------------------------------------------------
// Appending runs in order: the tree is built as a Cartesian tree by priority,
// keeping the path from the root to the last run. A new run climbs that path
// past the nodes of lower priority, which become its left subtree; each node
// leaves the path once, so a run costs amortised constant time. The totals
// of a node are settled when it leaves the path (everything below it is then
// final) or at the end.

AttributeRuns::Appender::Appender(Equality equality) : equality_(equality) {}
AttributeRuns::Appender::~Appender() = default;

void AttributeRuns::Appender::append(Integer length, Attributes attributes) {
    if (length <= 0) return;
    if (!attributes) attributes = emptyAttributes();
    length_ += length;
    if (!rightSpine_.empty() && (equality_ == Equality::ByIdentity ? rightSpine_.back()->attributes == attributes
                                                                    : equalAttributes(rightSpine_.back()->attributes, attributes))) {
        rightSpine_.back()->length += length;
        return;
    }
    Tree::Ptr node = Tree::make(length, std::move(attributes));
    bool climbed = false;
    while (!rightSpine_.empty() && rightSpine_.back()->priority < node->priority) {
        Tree::update(*rightSpine_.back());
        rightSpine_.pop_back();
        climbed = true;
    }
    Tree::Ptr& slot = rightSpine_.empty() ? root_ : rightSpine_.back()->right;
    if (climbed) node->left = std::move(slot);
    rightSpine_.push_back(node.get());
    slot = std::move(node);
}

AttributeRuns AttributeRuns::Appender::finish() {
    for (auto node = rightSpine_.rbegin(); node != rightSpine_.rend(); ++node) Tree::update(**node);
    AttributeRuns runs;
    runs.root_ = std::move(root_);
    runs.length_ = length_;
    rightSpine_.clear();
    length_ = 0;
    return runs;
}

}  // namespace ns
