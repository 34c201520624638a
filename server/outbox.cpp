#include "server/outbox.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr uint8_t PendingNews = NewsJoined | NewsName | NewsStatus | NewsLeft;
// Room kept once a queue is empty again: a player who once fell far behind
// gives the rest back, one who falls a little behind now and then keeps it.
constexpr size_t KeptOwnBytes = 1024;
constexpr size_t KeptEntries = 64;

bool isListNews(uint8_t type) {
    return type == MsgPlayerJoined || type == MsgPlayerLeft || type == MsgPlayerName || type == MsgPlayerStatus;
}

// The player an own message names, which the client must know of: 0 for none.
PlayerId namedBy(const uint8_t* m, size_t n) {
    if (n >= ServerMessageSizes[MsgInviteReceived] && m[0] == MsgInviteReceived) return readPlayerId(m + 1);
    if (n >= ServerMessageSizes[MsgMatchStart] && m[0] == MsgMatchStart) return readPlayerId(m + 2);
    return 0;
}

// The index: linear probing over a power-of-two table, spread by Fibonacci
// hashing (ids come in runs), emptied by shifting back rather than by marks,
// so that churn never fills it with dead slots.
size_t homeOf(PlayerId id, size_t mask) { return static_cast<size_t>((id * 0x9E3779B97F4A7C15ull) >> 40) & mask; }

uint32_t findEntry(const Outbox* b, PlayerId id) {
    if (b->index.empty()) return OutboxNone;
    const size_t mask = b->index.size() - 1;
    for (size_t i = homeOf(id, mask);; i = (i + 1) & mask) {
        const uint32_t slot = b->index[i];
        if (slot == 0) return OutboxNone;
        if (b->entries[slot - 1].subject == id) return slot - 1;
    }
}

void indexPut(Outbox* b, uint32_t entry) {
    const size_t mask = b->index.size() - 1;
    size_t i = homeOf(b->entries[entry].subject, mask);
    while (b->index[i]) i = (i + 1) & mask;
    b->index[i] = entry + 1;
}

void indexGrow(Outbox* b) {
    const size_t size = b->index.empty() ? 16 : 2 * b->index.size();
    b->index.assign(size, 0);
    for (uint32_t e = b->first; e != OutboxNone; e = b->entries[e].next) indexPut(b, e);
}

void indexRemove(Outbox* b, PlayerId id) {
    const size_t mask = b->index.size() - 1;
    size_t i = homeOf(id, mask);
    while (b->entries[b->index[i] - 1].subject != id) i = (i + 1) & mask;
    // Pull later members of the run back over the hole when their home
    // does not lie between the hole and them.
    for (size_t j = (i + 1) & mask;; j = (j + 1) & mask) {
        const uint32_t slot = b->index[j];
        if (slot == 0) break;
        const size_t home = homeOf(b->entries[slot - 1].subject, mask);
        if (((j - home) & mask) >= ((j - i) & mask)) {
            b->index[i] = slot;
            i = j;
        }
    }
    b->index[i] = 0;
}

uint32_t appendEntry(Outbox* b, PlayerId id) {
    uint32_t e = b->freeSlot;
    if (e != OutboxNone) b->freeSlot = b->entries[e].next;
    else {
        e = static_cast<uint32_t>(b->entries.size());
        b->entries.emplace_back();
    }
    b->entries[e] = OutboxEntry{.subject = id, .prev = b->last};
    if (b->last != OutboxNone) b->entries[b->last].next = e;
    else b->first = e;
    b->last = e;
    b->listCount++;
    if (2 * b->listCount > b->index.size()) indexGrow(b);
    else indexPut(b, e);
    return e;
}

void removeEntry(Outbox* b, uint32_t e) {
    OutboxEntry& x = b->entries[e];
    indexRemove(b, x.subject);
    if (x.prev != OutboxNone) b->entries[x.prev].next = x.next;
    else b->first = x.next;
    if (x.next != OutboxNone) b->entries[x.next].prev = x.prev;
    else b->last = x.prev;
    x = OutboxEntry{.next = b->freeSlot};
    b->freeSlot = e;
    if (--b->listCount == 0) {
        b->first = b->last = b->freeSlot = OutboxNone;
        if (b->entries.capacity() > KeptEntries) {
            std::vector<OutboxEntry>().swap(b->entries);
            std::vector<uint32_t>().swap(b->index);
        } else {
            b->entries.clear();
            std::fill(b->index.begin(), b->index.end(), 0);
        }
    }
}

// Packs the list's entries, in order, into room for about as many as it
// holds, once it holds a quarter of its slots or fewer: a newcomer's welcome
// takes an entry for every player present, and under constant churn a
// queue is seldom empty long enough to give its room back whole. Only
// where no entry's slot is held by a caller.
void packEntries(Outbox* b) {
    if (b->entries.size() <= KeptEntries || 4 * b->listCount > b->entries.size()) return;
    std::vector<OutboxEntry> packed;
    packed.reserve(std::max(b->listCount, KeptEntries));
    for (uint32_t e = b->first; e != OutboxNone; e = b->entries[e].next) {
        const uint32_t at = static_cast<uint32_t>(packed.size());
        packed.push_back(OutboxEntry{
            .subject = b->entries[e].subject, .prev = at ? at - 1 : OutboxNone, .news = b->entries[e].news});
        if (at) packed[at - 1].next = at;
    }
    b->entries.swap(packed);
    b->first = 0;
    b->last = static_cast<uint32_t>(b->listCount - 1);
    b->freeSlot = OutboxNone;
    b->index.assign(std::max<size_t>(16, std::bit_ceil(2 * b->listCount)), 0);
    b->index.shrink_to_fit();
    for (uint32_t e = 0; e < b->listCount; e++) indexPut(b, e);
}

// The entry's next news to send: its join first, its leaving last, its name
// and status in between in the order of their latest change.
uint8_t nextNews(uint8_t news) {
    if (news & NewsJoined) return NewsJoined;
    const uint8_t second = news & NewsNameLast ? NewsName : NewsStatus;
    const uint8_t firstOfTwo = second == NewsName ? NewsStatus : NewsName;
    if (news & firstOfTwo) return firstOfTwo;
    if (news & second) return second;
    return news & NewsLeft;
}

// The message of one piece of news, 0 when it cannot be built (a name of a
// player no longer in the lobby, whose leaving then follows).
size_t buildNews(const Lobby* lobby, const OutboxEntry& x, uint8_t news, uint8_t* out) {
    switch (news) {
    case NewsJoined: return encodePlayerJoined(out, x.subject);
    case NewsName: return lobbyPlayerNameMessage(lobby, x.subject, out);
    case NewsStatus: return encodePlayerStatus(out, x.subject, x.news & NewsBusy);
    case NewsLeft: return encodePlayerLeft(out, x.subject);
    }
    return 0;
}

void pushOwn(Outbox* b, const uint8_t* m, size_t n) {
    b->own.push_back(static_cast<uint8_t>(n));
    b->own.insert(b->own.end(), m, m + n);
    b->ownCount++;
}

// Moves the news of an entry that which names (OutboxNews bits), in its
// order, to the end of the own messages; the entry keeps its place while
// news of it is still held.
void moveAhead(Outbox* b, const Lobby* lobby, uint32_t e, uint8_t which) {
    uint8_t m[LobbyMessageMax];
    OutboxEntry& x = b->entries[e];
    for (uint8_t pending = x.news & which & PendingNews; pending;) {
        const uint8_t news = nextNews(pending | (x.news & NewsNameLast));
        if (const size_t n = buildNews(lobby, x, news, m)) pushOwn(b, m, n);
        pending &= static_cast<uint8_t>(~news);
        x.news &= static_cast<uint8_t>(~news);
    }
    if (!(x.news & PendingNews)) removeEntry(b, e);
}

size_t holdListNews(Outbox* b, const uint8_t* m, size_t n) {
    const PlayerId id = readPlayerId(m + 1);
    uint32_t e = findEntry(b, id);
    if (e == OutboxNone) e = appendEntry(b, id);
    uint8_t& news = b->entries[e].news;
    switch (m[0]) {
    case MsgPlayerJoined: news |= NewsJoined; return 0;
    case MsgPlayerName: {
        const size_t replaced = news & NewsName ? 1 : 0;
        news |= NewsName | NewsNameLast;
        return replaced;
    }
    case MsgPlayerStatus: {
        const bool busy = n >= ServerMessageSizes[MsgPlayerStatus] && m[5];
        if (busy && news & NewsStatus && news & NewsShownBusy) {
            // Busy again as the client shows it: neither this nor the free one goes.
            news &= static_cast<uint8_t>(~(NewsStatus | NewsBusy | NewsShownBusy));
            if (!(news & PendingNews)) removeEntry(b, e);
            return 2;
        }
        const size_t replaced = news & NewsStatus ? 1 : 0;
        // With no status of it held, the client shows the one this changes.
        if (!busy && !(news & (NewsStatus | NewsJoined))) news |= NewsShownBusy;
        news = static_cast<uint8_t>((news | NewsStatus) & ~(NewsNameLast | NewsBusy));
        if (busy) news |= NewsBusy;
        return replaced;
    }
    case MsgPlayerLeft: {
        const size_t dropped =
            static_cast<size_t>(std::popcount(static_cast<unsigned>(news & (NewsName | NewsStatus))));
        if (news & NewsJoined) {
            // Never announced, so never to be told it left.
            removeEntry(b, e);
            return dropped + 2;
        }
        news = NewsLeft;
        return dropped;
    }
    }
    return 0;
}

}  // namespace

OutboxClass outboxClassOf(const uint8_t* m, size_t n) {
    return n >= ServerMessageSizes[MsgPlayerLeft] && isListNews(m[0]) ? OutboxList : OutboxOwn;
}

bool outboxEmpty(const Outbox* b) { return b->ownCount == 0 && b->listCount == 0; }

size_t outboxLength(const Outbox* b) { return b->ownCount + b->listCount; }

bool outboxMustWait(const Outbox* b, const uint8_t* m, size_t n) {
    if (outboxClassOf(m, n) == OutboxList) return !outboxEmpty(b);
    if (b->ownCount) return true;
    const PlayerId named = namedBy(m, n);
    return named && findEntry(b, named) != OutboxNone;
}

size_t outboxHold(Outbox* b, const Lobby* lobby, const uint8_t* m, size_t n) {
    if (outboxClassOf(m, n) == OutboxList) return holdListNews(b, m, n);
    if (const PlayerId named = namedBy(m, n)) {
        const uint32_t e = findEntry(b, named);
        if (e != OutboxNone) {
            // A held join keeps its place among the joins and leavings: those
            // ahead of it go first, in their order (their names and statuses
            // stay behind, in their places, as the list's news).
            if (b->entries[e].news & NewsJoined)
                for (uint32_t ahead = b->first; ahead != e;) {
                    const uint32_t next = b->entries[ahead].next;
                    moveAhead(b, lobby, ahead, NewsJoined | NewsLeft);
                    ahead = next;
                }
            moveAhead(b, lobby, e, PendingNews);
        }
    }
    pushOwn(b, m, n);
    return 0;
}

size_t outboxNext(Outbox* b, const Lobby* lobby, uint8_t* out, OutboxClass* cls) {
    if (b->ownCount) {
        *cls = OutboxOwn;
        const size_t n = b->own[b->ownStart];
        memcpy(out, b->own.data() + b->ownStart + 1, n);
        return n;
    }
    *cls = OutboxList;
    while (b->first != OutboxNone) {
        OutboxEntry& x = b->entries[b->first];
        const uint8_t news = nextNews(x.news);
        if (const size_t n = buildNews(lobby, x, news, out)) return n;
        x.news &= static_cast<uint8_t>(~news);
        if (!(x.news & PendingNews)) removeEntry(b, b->first);
    }
    return 0;
}

void outboxTake(Outbox* b) {
    if (b->ownCount) {
        b->ownStart += 1 + b->own[b->ownStart];
        if (--b->ownCount == 0) {
            b->ownStart = 0;
            if (b->own.capacity() > KeptOwnBytes) std::vector<uint8_t>().swap(b->own);
            else b->own.clear();
        } else if (b->ownStart > KeptOwnBytes && 2 * b->ownStart > b->own.size()) {
            // Sent messages are let go of once they are the greater part.
            b->own.erase(b->own.begin(), b->own.begin() + static_cast<long>(b->ownStart));
            b->ownStart = 0;
        }
        return;
    }
    if (b->first == OutboxNone) return;
    OutboxEntry& x = b->entries[b->first];
    x.news &= static_cast<uint8_t>(~nextNews(x.news));
    if (!(x.news & PendingNews)) {
        removeEntry(b, b->first);
        if (b->listCount) packEntries(b);
    }
}
