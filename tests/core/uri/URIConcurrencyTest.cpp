//===- tests/core/uri/URIConcurrencyTest.cpp - URIs made on many threads --===//
#include "core/uri/InternedString.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 16;

// Runs body(t, failures) on 16 threads at once; no thread may count a
// failure.
template <typename Body> void expectNoFailuresOnSixteenThreads(Body body) {
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&body, &failures, t] { body(t, failures[static_cast<size_t>(t)]); });
  for (auto& thread : threads)
    thread.join();
  for (int t = 0; t < kThreads; ++t)
    EXPECT_EQ(0, failures[static_cast<size_t>(t)]) << "thread " << t;
}

// Test that 16 threads making and dropping URIs with shared scheme, authority
// and path (interned components) see consistent components, and that the
// intern tables are empty again once every URI is gone.
TEST(URIConcurrency, InterningFromManyThreads) {
  const size_t stringsBefore = vrdx::InternedWString::tableSize(vrdx::InternTable::Strings);
  const size_t pathsBefore = vrdx::InternedWString::tableSize(vrdx::InternTable::Paths);
  expectNoFailuresOnSixteenThreads([](int t, int& failures) {
    for (int i = 0; i < 2000; ++i) {
      std::wstring name = L"n" + std::to_wstring(i % 7);
      auto a = vrdx::URI::create(L"zip:file://host/shared/pack.zip!/dir/" + name + L".png?t=" + std::to_wstring(t % 3));
      auto b = vrdx::URI::create(L"file://host/shared/" + name + L".obj");
      const std::wstring& scheme = b->getScheme();
      const std::wstring& authority = b->getAuthority();
      if (!a->isValid() || !a->isComposite() || a->getNestedURI()->getAuthority() != L"host" ||
          a->getExtension() != L".png" || scheme != L"file" || authority != L"host" ||
          b->getPath() != L"/shared/" + name + L".obj")
        ++failures;
      a.reset();
      // References into b stay valid while b lives, whatever a's release did.
      if (scheme != L"file" || authority != L"host")
        ++failures;
    }
  });
  EXPECT_EQ(stringsBefore, vrdx::InternedWString::tableSize(vrdx::InternTable::Strings));
  EXPECT_EQ(pathsBefore, vrdx::InternedWString::tableSize(vrdx::InternTable::Paths));
}

// Test that the empty URI is made once even when many threads ask first.
TEST(URIConcurrency, EmptyUriMadeOnce) {
  std::vector<const vrdx::URI*> seen(16);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < seen.size(); ++t)
    threads.emplace_back([t, &seen] { seen[t] = vrdx::URI::create().get(); });
  for (auto& thread : threads)
    thread.join();
  for (const vrdx::URI* uri : seen)
    EXPECT_EQ(seen[0], uri);
}

// Everything a URI answers, with the components' stored copies.
struct URIAnswers {
  bool valid;
  std::wstring text, scheme, authority, path, extension, query, fragment, nested;
  const std::wstring* storedScheme;
  const std::wstring* storedExtension;
  const std::wstring* storedText;
  const std::wstring* storedAuthority;
  const std::wstring* storedQuery;
  const std::wstring* storedFragment;

  explicit URIAnswers(const vrdx::URI& uri)
      : valid(uri.isValid()), text(uri.wstring()), scheme(uri.getScheme()), authority(uri.getAuthority()),
        path(uri.getPath()), extension(uri.getExtension()), query(uri.getQuery()), fragment(uri.getFragment()),
        nested(uri.getNestedURI() ? uri.getNestedURI()->wstring() : L"-"), storedScheme(&uri.getScheme()),
        storedExtension(&uri.getExtension()), storedText(&uri.wstring()), storedAuthority(&uri.getAuthority()),
        storedQuery(&uri.getQuery()), storedFragment(&uri.getFragment()) {}

  bool operator==(const URIAnswers& o) const {
    return valid == o.valid && text == o.text && scheme == o.scheme && authority == o.authority && path == o.path &&
           extension == o.extension && query == o.query && fragment == o.fragment && nested == o.nested &&
           storedScheme == o.storedScheme && storedExtension == o.storedExtension && storedText == o.storedText &&
           storedAuthority == o.storedAuthority && storedQuery == o.storedQuery && storedFragment == o.storedFragment;
  }
};

// Test that 16 threads making URIs of every shape at once (shared and unique
// paths, escapes, composites, invalid texts) each get exactly the answers
// the same texts give on one thread, equal texts and components sharing the
// stored copies of the URIs this thread keeps, and that the tables hold
// nothing more once the URIs are gone.
TEST(URIConcurrency, MixedTextsFromSixteenThreads) {
  std::vector<std::wstring> texts;
  for (int i = 0; i < 200; ++i) {
    const std::wstring n = std::to_wstring(i);
    texts.push_back(L"file:/C:/data/assets/model" + n + L".obj");
    texts.push_back(L"memory://7f3a2b" + n + L"/1000.png?name=tex" + n + L"&width=4");
    texts.push_back(L"qbx:file:/home/u/rules/pkg" + std::to_wstring(i % 5) + L".qbx!/assets/facade" + n + L".jpg");
    texts.push_back(L"not a uri " + n);
    texts.push_back(L"file:/shared/tex%20" + std::to_wstring(i % 3) + L".PNG#frag" + n);
    texts.push_back(L"zip:file:/a/b.zip!/x/./y" + n + L".ext" + std::to_wstring(i % 40));
  }
  const size_t stringsBefore = vrdx::InternedWString::tableSize(vrdx::InternTable::Strings);
  const size_t pathsBefore = vrdx::InternedWString::tableSize(vrdx::InternTable::Paths);
  {
    // Made on this thread first: the answers, and URIs that keep the common
    // texts' handles alive for the identity checks.
    std::vector<std::shared_ptr<vrdx::URI>> reference;
    std::vector<URIAnswers> expected;
    for (const std::wstring& text : texts) {
      reference.push_back(vrdx::URI::create(text));
      expected.emplace_back(*reference.back());
    }
    expectNoFailuresOnSixteenThreads([&](int t, int& failures) {
      for (int round = 0; round < 3; ++round)
        for (size_t k = 0; k < texts.size(); ++k) {
          const size_t i = (k * 7 + static_cast<size_t>(t) * 131) % texts.size();
          const std::shared_ptr<vrdx::URI> uri = vrdx::URI::create(texts[i]);
          if (!(URIAnswers(*uri) == expected[i]))
            ++failures;
        }
    });
  }
  EXPECT_EQ(stringsBefore, vrdx::InternedWString::tableSize(vrdx::InternTable::Strings));
  EXPECT_EQ(pathsBefore, vrdx::InternedWString::tableSize(vrdx::InternTable::Paths));
}

// Test that 16 threads interning the components of mixed URI texts at once,
// the few repeated ones (which threads keep in reserve) among many unique
// ones, always get the one stored copy of a text, also for handles dropped
// on another thread than the one that made them, and that every text is
// gone once the handles and the threads are.
TEST(URIConcurrency, RepeatedComponentsStayOneHandle) {
  using vrdx::InternedWString;
  using vrdx::InternTable;
  const size_t stringsBefore = InternedWString::tableSize(InternTable::Strings);
  const size_t pathsBefore = InternedWString::tableSize(InternTable::Paths);
  {
    const std::vector<std::pair<std::wstring, InternTable>> repeated = {
        {L"/1000.png", InternTable::Paths},   {L"/assets/facade.jpg", InternTable::Paths},
        {L"width=4", InternTable::Strings},   {L"7f3a2b", InternTable::Strings},
        {L"/1000.png", InternTable::Strings},
    };
    std::vector<InternedWString> reference;
    for (const auto& [text, table] : repeated)
      reference.emplace_back(text, table);
    std::vector<std::vector<InternedWString>> handedOver(kThreads);
    expectNoFailuresOnSixteenThreads([&](int t, int& failures) {
      std::vector<InternedWString>& kept = handedOver[static_cast<size_t>(t)];
      for (int i = 0; i < 3000; ++i) {
        const size_t k = static_cast<size_t>(i + t) % repeated.size();
        const InternedWString handle(repeated[k].first, repeated[k].second);
        if (handle != reference[k] || &handle.get() != &reference[k].get())
          ++failures;
        const std::wstring unique = L"/model" + std::to_wstring(t) + L"_" + std::to_wstring(i) + L".obj";
        const InternedWString once(std::wstring(unique), InternTable::Paths);
        if (once.get() != unique || once == handle)
          ++failures;
        // Some handles outlive the thread and are dropped by another one.
        if (i % 5 == 0)
          kept.push_back(handle);
        if (i % 7 == 0)
          kept.push_back(once);
      }
    });
    for (auto& kept : handedOver)
      for (const InternedWString& handle : kept)
        EXPECT_FALSE(handle.get().empty());
  }
  EXPECT_EQ(stringsBefore, InternedWString::tableSize(InternTable::Strings));
  EXPECT_EQ(pathsBefore, InternedWString::tableSize(InternTable::Paths));
}

// Test that equal texts made and dropped on 16 threads at once share one
// stored copy whenever two of them live at the same time: each thread swaps
// its URI of a text for one another thread left, so a text's last URI dies on
// one thread while another makes it anew, and the tables hold nothing more
// once every URI is gone. More texts than a thread keeps in reserve, so that
// most of them are stored and erased over and over; every other one is a
// composite, whose nested and outer texts are interned together.
TEST(URIConcurrency, EqualTextsComeAndGoAcrossThreads) {
  using vrdx::InternedWString;
  using vrdx::InternTable;
  constexpr size_t kTexts = 400;
  std::vector<std::wstring> texts;
  std::vector<std::wstring> paths;
  for (size_t k = 0; k < kTexts; ++k) {
    const std::wstring n = std::to_wstring(k);
    paths.push_back(L"/go" + n + L".png");
    if (k % 2 == 0)
      texts.push_back(L"memory://come" + n + paths.back() + L"?round=" + n);
    else
      texts.push_back(L"zip:file:/come" + n + L".zip!" + paths.back() + L"?round=" + n);
  }
  // The stored text of a composite's nested URI, or null.
  const auto nestedText = [](const vrdx::URI& uri) {
    const std::shared_ptr<vrdx::URI> nested = uri.getNestedURI();
    return nested ? &nested->wstring() : nullptr;
  };
  const size_t stringsBefore = InternedWString::tableSize(InternTable::Strings);
  const size_t pathsBefore = InternedWString::tableSize(InternTable::Paths);
  {
    // What a thread left for each text, if anything, under that text's lock.
    struct Left {
      std::shared_ptr<vrdx::URI> uri;
      std::optional<InternedWString> path;
    };
    std::vector<std::mutex> locks(kTexts);
    std::vector<Left> left(kTexts);
    expectNoFailuresOnSixteenThreads([&](int t, int& failures) {
      for (int i = 0; i < 4000; ++i) {
        const size_t k = (static_cast<size_t>(t) * 37 + static_cast<size_t>(i) * 7) % kTexts;
        Left made{vrdx::URI::create(texts[k]), InternedWString(paths[k], InternTable::Paths)};
        if (made.uri->wstring() != texts[k] || made.uri->getPath() != paths[k] || made.path->get() != paths[k] ||
            (nestedText(*made.uri) != nullptr) != (k % 2 == 1))
          ++failures;
        Left dropped;
        {
          std::lock_guard<std::mutex> guard(locks[k]);
          const Left& other = left[k];
          if (other.uri && (&other.uri->wstring() != &made.uri->wstring() ||
                            &other.uri->getAuthority() != &made.uri->getAuthority() ||
                            &other.uri->getQuery() != &made.uri->getQuery() ||
                            &other.path->get() != &made.path->get() || nestedText(*other.uri) != nestedText(*made.uri)))
            ++failures;
          // Mostly the text's only URI goes, on this thread, so the next one
          // is made anew; sometimes ours stays for another thread to drop.
          dropped = std::move(left[k]);
          left[k] = Left();
          if (i % 3 == 0)
            left[k] = std::move(made);
        }
      }
    });
  }
  EXPECT_EQ(stringsBefore, InternedWString::tableSize(InternTable::Strings));
  EXPECT_EQ(pathsBefore, InternedWString::tableSize(InternTable::Paths));
}

// Test that handles made on one thread and dropped on another, whose stored
// texts that thread then reuses for texts of its own, always read, compare
// and find as they should: 16 threads in a ring, each making unique texts of
// both tables, handing them to the next thread and dropping those the thread
// before handed over, and the tables empty once all are gone.
TEST(URIConcurrency, TextsDroppedOnOtherThreadsMakeWayForNewOnes) {
  using vrdx::InternedWString;
  using vrdx::InternTable;
  struct Handed {
    std::wstring text;
    InternTable table;
    InternedWString handle;
  };
  struct Mailbox {
    std::mutex lock;
    std::vector<std::vector<Handed>> batches;
  };
  const size_t stringsBefore = InternedWString::tableSize(InternTable::Strings);
  const size_t pathsBefore = InternedWString::tableSize(InternTable::Paths);
  {
    std::vector<Mailbox> mailboxes(kThreads);
    expectNoFailuresOnSixteenThreads([&](int t, int& failures) {
      Mailbox& next = mailboxes[static_cast<size_t>((t + 1) % kThreads)];
      Mailbox& mine = mailboxes[static_cast<size_t>(t)];
      // A text interned twice on one thread is kept in its reserve, so only
      // the receiving thread interns it again.
      const auto holds = [](const Handed& h, bool internAgain) {
        const std::optional<InternedWString> found = InternedWString::find(h.text, h.table);
        if (h.handle.get() != h.text || !found || *found != h.handle)
          return false;
        if (!internAgain)
          return true;
        const InternedWString again(h.text, h.table);
        return again == h.handle && &again.get() == &h.handle.get();
      };
      for (int i = 0; i < 1500; ++i) {
        std::vector<Handed> made;
        for (int k = 0; k < 5; ++k) {
          const InternTable table = (i + k) % 2 == 0 ? InternTable::Strings : InternTable::Paths;
          std::wstring text = L"/ring" + std::to_wstring(t) + L"/" + std::to_wstring(i) + L"/" +
                              std::wstring(static_cast<size_t>((i * 7 + k * 13) % 90), L'x');
          InternedWString handle(text, table);
          made.push_back(Handed{std::move(text), table, std::move(handle)});
        }
        for (const Handed& h : made)
          if (!holds(h, false))
            ++failures;
        std::vector<std::vector<Handed>> received;
        {
          std::lock_guard<std::mutex> guard(next.lock);
          next.batches.push_back(std::move(made));
        }
        {
          std::lock_guard<std::mutex> guard(mine.lock);
          received.swap(mine.batches);
        }
        for (auto& batch : received)
          for (Handed& h : batch) {
            if (!holds(h, true))
              ++failures;
            // Each text has one handle: once it goes, the table holds nothing.
            h.handle = InternedWString();
            if (InternedWString::find(h.text, h.table).has_value())
              ++failures;
          }
      }
    });
  }
  EXPECT_EQ(stringsBefore, InternedWString::tableSize(InternTable::Strings));
  EXPECT_EQ(pathsBefore, InternedWString::tableSize(InternTable::Paths));
}

} // namespace
