// The reader of a names file going by in pieces (UnicodeNamesCollector), in
// a file of its own: the hint program links it, the main program never.
#include <algorithm>
#include <cstring>

#include "UnicodeNames.h"
#include "UnicodeNamesFormat.h"

namespace marksmith {

using namespace namesfile;

// The list is copied, so the caller's span may go away after this. Its order and any duplicates
// stay, because indices_ and encodings_ run parallel to it. The header is kept as an ordinary
// stretch, so Take gathers it even when it comes split over several pieces.
UnicodeNamesCollector::UnicodeNamesCollector(std::span<const char32_t> wanted)
    : wanted_(wanted.begin(), wanted.end()) {
    Keep(0, kUnicodeNamesHeaderSize, 0);
}

// Makes room for a stretch that Take fills as its bytes go by. Callers must add stretches in
// ascending order and without overlap, since Take stops at the first one that reaches past its
// piece.
void UnicodeNamesCollector::Keep(std::uint32_t offset, std::uint32_t size, std::uint32_t id) {
    kept_.push_back({offset, id, std::vector<std::uint8_t>(size)});
}

// Cuts each piece at the end of the current stage, because what to keep of the next section is
// known only once this one is complete and checked. A first piece of 100 bytes gives 96 to the
// header, then 4 to the tables.
bool UnicodeNamesCollector::Add(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty() && stage_ != Stage::Failed) {
        if (stage_ == Stage::Done) {
            stage_ = Stage::Failed;  // longer than its header says
            break;
        }
        const std::size_t size =
            static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), stageEnd_ - position_));
        Take(bytes.first(size));
        // The loop below may end two stages without a byte between them: with no ranges, entities
        // or Russian words the last stage can be empty, and it must still reach Complete.
        bytes = bytes.subspan(size);
        // Each stage ends further on, so this ends after the last at most.
        while (position_ == stageEnd_ && stage_ != Stage::Done && stage_ != Stage::Failed) EndStage();
    }
    return stage_ != Stage::Failed;
}

void UnicodeNamesCollector::Take(std::span<const std::uint8_t> bytes) {
    const std::uint64_t begin = position_, end = position_ + bytes.size();
    // The checksum cannot cover itself or what stands before it, so a piece that straddles the
    // field's end adds only its tail.
    if (end > kChecksumEnd)
        crc_.Add(
            bytes.subspan(static_cast<std::size_t>(std::max(begin, std::uint64_t{kChecksumEnd}) - begin)));
    // The stretches kept lie in the order of the file, apart: those behind are done with.
    for (; nextKept_ < kept_.size(); ++nextKept_) {
        Kept& kept = kept_[nextKept_];
        const std::uint64_t keptEnd = std::uint64_t{kept.Offset} + kept.Bytes.size();
        // The part of the stretch that lies in this piece. With a piece at 100 to 150 and a
        // stretch at 140 to 170, the 10 bytes from 140 go to the start of the buffer; the next
        // piece brings the other 20.
        const std::uint64_t from = std::max<std::uint64_t>(begin, kept.Offset);
        const std::uint64_t to = std::min<std::uint64_t>(end, keptEnd);
        if (from < to)
            std::memcpy(kept.Bytes.data() + (from - kept.Offset), bytes.data() + (from - begin),
                        static_cast<std::size_t>(to - from));
        // This stretch needs bytes still to come, so nextKept_ stays on it for the next piece, and
        // the stretches after it lie further on still.
        if (keptEnd > end) break;
    }
    position_ = end;
}

// Checks the section just completed and sets up the next. Each step reads kept_ as the last stage
// filled it and replaces it with the stretches the coming stage needs. The stage moves on even
// when a step fails; the test at the end then turns it into Failed.
void UnicodeNamesCollector::EndStage() {
    bool sound = false;
    switch (stage_) {
        case Stage::Header: {
            const std::optional<UnicodeNamesHeader> header = ParseUnicodeNamesHeader(kept_.front().Bytes);
            if ((sound = header.has_value())) {
                header_ = *header;
                kept_.clear();
                Keep(header_.RunsOffset, header_.NamesOffset - header_.RunsOffset, 0);
                stage_ = Stage::Tables;
                stageEnd_ = header_.NamesOffset;
            }
            break;
        }
        case Stage::Tables:
            sound = StartNames();
            stage_ = Stage::Names;
            stageEnd_ = header_.GroupsOffset;
            break;
        case Stage::Names:
            sound = StartGroups();
            stage_ = Stage::Groups;
            stageEnd_ = header_.LengthsOffset;
            break;
        case Stage::Groups:
            sound = StartLengths();
            stage_ = Stage::Lengths;
            stageEnd_ = header_.TextOffset;
            break;
        case Stage::Lengths:
            sound = StartText();
            stage_ = Stage::Text;
            stageEnd_ = header_.RangesOffset;
            break;
        case Stage::Text:
            sound = StartRest();
            stage_ = Stage::Rest;
            stageEnd_ = header_.FileSize;
            break;
        case Stage::Rest:
            sound = Complete();
            stage_ = Stage::Done;
            break;
        case Stage::Done:
        case Stage::Failed:
            return;
    }
    // kept_ now holds other stretches, so Take must start again from the first.
    nextKept_ = 0;
    if (!sound) {
        stage_ = Stage::Failed;
        kept_.clear();
    }
}

// Turns the wanted characters into name indices, and those into the blocks of names to keep. Both
// tables are checked first, as the lookups rely on their order.
bool UnicodeNamesCollector::StartNames() {
    const Bytes tables = kept_.front().Bytes;
    const Bytes runs = tables.first(header_.BlocksOffset - header_.RunsOffset);
    const Bytes blocks = tables.subspan(runs.size());
    if (!RunsAreValid(runs, header_) || !OffsetsAreValid(blocks, header_.BlockCount(), NamesSize(header_)))
        return false;
    // Complete compares the ranges with the runs, long after kept_ has let go of these bytes.
    runs_.assign(runs.begin(), runs.end());
    std::vector<std::uint32_t> needed;
    for (char32_t ch : wanted_) {
        // A character without a name gets an empty entry, which keeps indices_ in step with
        // wanted_.
        indices_.push_back(NameIndexOf(runs, header_, ch));
        if (indices_.back()) needed.push_back(*indices_.back() / kNamesPerBlock);
    }
    std::sort(needed.begin(), needed.end());
    // Two wanted characters may share a block: names 130 and 140 are both in block 2. Keeping it
    // twice would break the rule that stretches lie apart.
    needed.erase(std::unique(needed.begin(), needed.end()), needed.end());
    // Built aside, because `blocks` still points into the bytes kept_ owns.
    std::vector<Kept> blocksKept;
    for (std::uint32_t block : needed) {
        const std::uint32_t begin = U32(blocks, std::uint64_t{block} * 4);
        const std::uint32_t end = OffsetEnd(blocks, header_.BlockCount(), block, NamesSize(header_));
        blocksKept.push_back({header_.NamesOffset + begin, block, std::vector<std::uint8_t>(end - begin)});
    }
    kept_ = std::move(blocksKept);
    return true;
}

// Names vary in length, so a block has to be walked from its start to reach one of them. The
// encodings found here give the list of words whose spelling the later stages collect.
bool UnicodeNamesCollector::StartGroups() {
    encodings_.assign(wanted_.size(), {});
    // The wanted characters by their names' indices, so each name finds its askers at once.
    std::vector<std::pair<std::uint32_t, std::size_t>> askers;
    for (std::size_t w = 0; w < wanted_.size(); ++w)
        if (indices_[w]) askers.emplace_back(*indices_[w], w);
    std::sort(askers.begin(), askers.end());
    for (const Kept& block : kept_) {
        const bool sound =
            ScanBlock(block.Bytes, NamesInBlock(header_, block.Id), header_.WordCount,
                      [&](std::size_t i, Bytes encoding) {
                          // The reverse of the division in StartNames: the name at place 2 of
                          // block 2 has index 130.
                          const auto index = static_cast<std::uint32_t>(block.Id * kNamesPerBlock + i);
                          auto asker = std::lower_bound(askers.begin(), askers.end(),
                                                        std::pair<std::uint32_t, std::size_t>(index, 0));
                          // A character wanted twice has two askers, and each gets its own copy.
                          // The search starts from the pair with 0, the lowest position, so it
                          // finds the first of them.
                          for (; asker != askers.end() && asker->first == index; ++asker)
                              encodings_[asker->second].assign(encoding.begin(), encoding.end());
                          return true;
                      });
        if (!sound) return false;
    }
    for (const std::vector<std::uint8_t>& encoding : encodings_)
        ForEachWordIndex(encoding, header_.WordCount, [&](std::uint32_t word) { words_.push_back(word); });
    // StartLengths, StartText and Complete all need the words ascending and without duplicates.
    std::sort(words_.begin(), words_.end());
    words_.erase(std::unique(words_.begin(), words_.end()), words_.end());
    kept_.clear();
    Keep(header_.GroupsOffset, header_.LengthsOffset - header_.GroupsOffset, 0);
    return true;
}

// Keeps the lengths of each whole group that holds a wanted word: the file gives a text offset
// only per group, so a word's place comes from the lengths before it. Words 70, 100 and 200 need
// groups 1 and 3; as the words ascend, comparing with the last group kept is enough to avoid a
// duplicate.
bool UnicodeNamesCollector::StartLengths() {
    groups_ = std::move(kept_.front().Bytes);
    kept_.clear();
    if (!OffsetsAreValid(groups_, header_.GroupCount(), TextSize(header_))) return false;
    for (std::uint32_t word : words_) {
        const std::uint32_t group = static_cast<std::uint32_t>(word / kWordsPerGroup);
        if (kept_.empty() || kept_.back().Id != group)
            Keep(static_cast<std::uint32_t>(header_.LengthsOffset + std::size_t{group} * kWordsPerGroup),
                 static_cast<std::uint32_t>(WordsInGroup(header_, group)), group);
    }
    return true;
}

bool UnicodeNamesCollector::StartText() {
    // Moved out so that Keep can fill kept_ with the words' text while the lengths are still being
    // read.
    std::vector<Kept> lengths = std::move(kept_);
    kept_.clear();
    for (const Kept& group : lengths) {
        const std::uint32_t begin = U32(groups_, std::uint64_t{group.Id} * 4);
        // The lengths must add up to the group's text before they are used, or a word could be
        // placed outside its group or the section.
        if (!GroupLengthsMatch(group.Bytes,
                               OffsetEnd(groups_, header_.GroupCount(), group.Id, TextSize(header_)) - begin))
            return false;
    }
    // words_ ascend, so their groups come in the order kept.
    std::size_t g = 0;
    // For word 70 the position is the offset of group 1 plus its first six lengths, and its own
    // length is the seventh. The search for the group cannot run off the end, since StartLengths
    // kept one for every word here.
    for (std::uint32_t word : words_) {
        while (lengths[g].Id != word / kWordsPerGroup) ++g;
        const std::vector<std::uint8_t>& groupLengths = lengths[g].Bytes;
        std::uint32_t at = header_.TextOffset + U32(groups_, std::uint64_t{lengths[g].Id} * 4);
        for (std::size_t w = 0; w < word % kWordsPerGroup; ++w) at += groupLengths[w];
        Keep(at, groupLengths[word % kWordsPerGroup], word);
    }
    return true;
}

bool UnicodeNamesCollector::StartRest() {
    for (const Kept& word : kept_)
        if (!IsWordText(word.Bytes)) return false;
    // kept_ follows the order of words_, so a word's place in words_ is also its place in
    // wordText_.
    for (Kept& word : kept_) wordText_.push_back(std::move(word.Bytes));
    kept_.clear();
    Keep(header_.RangesOffset, header_.FileSize - header_.RangesOffset, 0);
    return true;
}

// Checks the last three sections, then spells the wanted names from the encodings and words
// gathered on the way.
bool UnicodeNamesCollector::Complete() {
    // The ranges, the entities and the Russian words, one after another.
    const Bytes rest = kept_.front().Bytes;
    // Offsets in the header count from the start of the file, while `rest` begins at the ranges.
    const std::uint32_t entitiesAt = header_.EntitiesOffset - header_.RangesOffset;
    const std::uint32_t russianAt = header_.RussianOffset - header_.RangesOffset;
    if (!RangesAreValid(rest.first(entitiesAt), header_.RangeCount, runs_, header_) ||
        !ScanEntities(rest.subspan(entitiesAt, russianAt - entitiesAt), header_.EntityCount,
                      [](std::string_view, char32_t) {}) ||
        !ScanRussian(rest.subspan(russianAt), header_.RussianCount,
                     [](char32_t, std::string_view, std::string_view) { return true; }))
        return false;
    for (std::size_t w = 0; w < wanted_.size(); ++w) {
        if (encodings_[w].empty()) continue;
        std::string name;
        ForEachWordIndex(encodings_[w], header_.WordCount, [&](std::uint32_t word) {
            // wordText_ holds the words in the order of words_.
            const auto at = std::lower_bound(words_.begin(), words_.end(), word) - words_.begin();
            if (!name.empty()) name += ' ';
            name.append(wordText_[at].begin(), wordText_[at].end());
        });
        // Names already added to names_ do no harm here: the stage becomes Failed, and Finish then
        // gives none.
        if (name.size() > kMaxNameLength) return false;
        names_.emplace_back(wanted_[w], std::move(name));
    }
    kept_.clear();
    return true;
}

// The checksum is complete only after the last byte and is compared nowhere else, so Add may have
// returned true throughout and the result still be empty. A file cut short never reaches Done.
std::vector<std::pair<char32_t, std::string>> UnicodeNamesCollector::Finish() const {
    if (stage_ != Stage::Done || crc_.Value() != header_.Checksum) return {};
    return names_;
}

}  // namespace marksmith
