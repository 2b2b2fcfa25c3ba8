// The sample game's pages on the local fake service.

#include <fakeservice/SampleService.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace fakeservice {

namespace {

using json = nlohmann::json;

// The sample's leaderboards and achievements (its scripts/iphone tables), as the pages
// name them.
const std::pair<const char*, const char*> BOARDS[] = {{"tumble.level1", "Level 1"}, {"tumble.level2", "Level 2"}};
// The profile's "N of M" row and the achievements page show only the ids in this table; unlocks
// posted for other ids are stored but never shown.
const std::pair<const char*, const char*> ACHIEVEMENTS[] = {{"tumble.first_clear", "First clear"},
                                                           {"tumble.three_stars", "Three stars"}};
// Other players on every leaderboard, so that there is something to beat.
const std::pair<const char*, double> RIVALS[] = {{"Aino", 4200}, {"Bert", 2600}, {"Chen", 900}};

// Each helper builds one element of a group as a JSON object whose "type" is one of the skinned
// element types.
json row(const std::string& label, const std::string& href) { return json{{"type", "row"}, {"label", label}, {"href", href}}; }
json scoreRow(const std::string& label, const std::string& value) { return json{{"type", "scorerow"}, {"label", label}, {"value", value}}; }
json text(const std::string& words) { return json{{"type", "text"}, {"text", words}}; }
json button(const std::string& label, const std::string& href) { return json{{"type", "buttonrow"}, {"label", label}, {"href", href}}; }

json group(const std::string& title, const json& items) { return json{{"title", title}, {"items", items}}; }

// cache is added only when non-empty: the pages that publish rewrites pass "mutable", while the
// fixed pages set by the constructor pass nothing.
json page(const std::string& title, const json& groups, const std::string& cache = "") {
  json p = {{"uitype", "plaintable"}, {"title", title}, {"groups", groups}};
  if (!cache.empty()) p["cache"] = cache;
  return p;
}

// Rounds to a whole number with no decimals, so 2599.6 shows as "2600".
std::string score(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

// A name as a page shows it: printable, at most 24 bytes, never empty.
std::string cleanName(const std::string& name) {
  // Bytes below 0x20 and DEL are dropped and the rest are kept in order until 24 have been kept,
  // so "\tAnn" becomes "Ann"; a name with nothing left becomes "Player".
  std::string clean;
  for (unsigned char c : name)
    if (c >= 0x20 && c != 0x7F && clean.size() < 24) clean += char(c);
  return clean.empty() ? "Player" : clean;
}

// The form the sign-in page posts: JSON, or URL-encoded fields.
std::string formName(const std::string& body) {
  // A body that does not parse, is not an object, or has no string "username" yields "", which
  // cleanName then turns into "Player".
  try {
    const json form = json::parse(body);
    if (form.is_object() && form.contains("username") && form["username"].is_string()) return form["username"].get<std::string>();
  } catch (const json::exception&) {
  }
  return "";
}

}  // namespace

SampleService::SampleService(FakeVeltraService& fake, std::function<void(const std::string&)> log)
    : m_fake(fake), m_log(std::move(log)) {
  // The fixed pages are set first, then publish fills the pages that follow the player's state,
  // and the observer is installed last, so every page exists before the first observed request can
  // call publish.
  m_fake.setPage("splash.vuid", page("Tumble online", json::array({group(
      "Tumble online", json::array({text("Sign in to keep your best scores and achievements online."),
                                    button("Sign in", "signin_form.vuid"),
                                    row("Play as a guest", "veltra://activateuiasguest")}))})));
  // The formid values name the fields the sign-in POST carries; formName reads only "username".
  json name = {{"type", "form_textinput"}, {"label", "Name"}, {"formid", "username"}, {"formdefault", ""}};
  json password = {{"type", "form_passwordinput"}, {"label", "Password"}, {"formid", "password"}};
  json submit = button("Sign in", "signin.vuid");
  submit["formid"] = "submit";
  m_fake.setPage("signin_form.vuid", page("Sign in", json::array({group("Sign in", json::array({name, password, submit}))})));
  m_fake.setPage("signin.vuid", page("Signed in", json::array({group(
      "Signed in", json::array({text("You are signed in: your scores and achievements are kept online."),
                                button("Continue", "veltra://activateui")}))})));
  m_fake.setPage("challenges.vuid", page("Challenges", json::array({group(
      "Challenges", json::array({text("No one has challenged you yet.")}))})));
  m_fake.setPage("logout", page("Signed out", json::array({group(
      "Signed out", json::array({text("You are signed out."), button("Sign in", "signin_form.vuid")}))})));
  m_fake.setPage("facebook_settings.vuid", page("Facebook", json::array({group(
      "Facebook", json::array({text("Facebook cannot be reached from this game.")}))})));
  {
    // publish must run under m_mutex, even though no request can arrive yet because no observer is
    // set.
    std::lock_guard<std::mutex> lock(m_mutex);
    publish();
  }
  m_fake.setRequestObserver([this](const RecordedRequest& request) { observe(request); });
}

// Removing the observer keeps the fake's threads from calling observe on this object after it is
// destroyed.
SampleService::~SampleService() { m_fake.setRequestObserver(nullptr); }

std::string SampleService::player() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_player;
}

double SampleService::best(const std::string& leaderboard) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  const auto it = m_best.find(leaderboard);
  // -1 means no value was ever posted for this leaderboard.
  return it == m_best.end() ? -1 : it->second;
}

bool SampleService::unlocked(const std::string& achievement) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  const auto it = m_unlocked.find(achievement);
  // An achievement last posted with any value other than "1" counts as locked, the same as one
  // never posted.
  return it != m_unlocked.end() && it->second;
}

void SampleService::observe(const RecordedRequest& request) {
  // Logs before taking m_mutex, so the log callback never runs under this lock. Only the three
  // routes below change state and republish; any other request returns early.
  if (m_log) m_log(request.method + " " + request.path);
  const std::string route = request.route();
  std::lock_guard<std::mutex> lock(m_mutex);
  if (route == "/veltra/signin.vuid" && request.method == "POST") {
    m_player = cleanName(formName(request.body));
  } else if (route == "/veltra/leaderboard_score_obtained") {
    char* end = nullptr;
    const std::string text = request.param("value");
    const double value = std::strtod(text.c_str(), &end);
    const std::string board = request.param("leaderboardID");
    // The text must be non-empty and parse as a number to its very end, so "12abc" or an empty
    // value is ignored, as is a post with no leaderboardID.
    if (!text.empty() && *end == '\0' && !board.empty()) {
      auto it = m_best.find(board);
      // Only a higher value replaces the stored best: with 300 stored, a post of 250 leaves 300.
      if (it == m_best.end() || value > it->second) m_best[board] = value;
    }
  } else if (route == "/veltra/achievement_obtained") {
    const std::string id = request.param("achievementID");
    // A value of "1" unlocks the achievement; any other value, or none, locks it again.
    if (!id.empty()) m_unlocked[id] = request.param("value") == "1";
  } else {
    return;
  }
  publish();
}

void SampleService::publish() {
  // Before sign-in, the pages name the player "You".
  const std::string player = m_player.empty() ? "You" : m_player;

  json scores = json::array();
  for (const auto& board : BOARDS) {
    const auto it = m_best.find(board.first);
    scores.push_back(scoreRow(board.second, it == m_best.end() ? "-" : score(it->second)));
  }
  int count = 0;
  // Counts only the table's ids that are stored as true, so the row reads "1 of 2" after one
  // unlock.
  for (const auto& a : ACHIEVEMENTS) count += m_unlocked.count(a.first) && m_unlocked.at(a.first);
  scores.push_back(scoreRow("Achievements", std::to_string(count) + " of " + std::to_string(std::size(ACHIEVEMENTS))));
  m_fake.setPage("profile.vuid",
                 page("Profile", json::array({group(player, scores), group("", json::array({row("Sign out", "veltra://deactivateui")}))}),
                      "mutable"));

  json boards = json::array();
  for (const auto& board : BOARDS) {
    // The rivals are copied fresh for each board, and the player is added only where a best
    // exists.
    std::vector<std::pair<std::string, double>> entries(std::begin(RIVALS), std::end(RIVALS));
    const auto it = m_best.find(board.first);
    if (it != m_best.end()) entries.emplace_back(player, it->second);
    // stable_sort keeps the player, who is appended last, behind any rival with an equal score.
    // For example, a best of 2600 on level 1 ranks as Aino 4200, Bert 2600, player 2600, Chen 900,
    // so the player shows as "3.".
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    json rows = json::array();
    for (size_t i = 0; i < entries.size(); ++i)
      rows.push_back(scoreRow(std::to_string(i + 1) + ". " + entries[i].first, score(entries[i].second)));
    boards.push_back(group(board.second, rows));
  }
  m_fake.setPage("leaderboard.vuid", page("Leaderboards", boards, "mutable"));

  json achievements = json::array();
  for (const auto& a : ACHIEVEMENTS) {
    const bool got = m_unlocked.count(a.first) && m_unlocked.at(a.first);
    achievements.push_back(scoreRow(a.second, got ? "Unlocked" : "Locked"));
  }
  m_fake.setPage("achievements.vuid", page("Achievements", json::array({group("Achievements", achievements)}), "mutable"));

  json nav = {{"type", "globalnav"}};
  // The badge is set only when at least one achievement from the table is unlocked; with none, the
  // field is left out.
  if (count > 0) nav["achievementstab"] = std::to_string(count);
  m_fake.setPage("globalnav.vuid", json{{"uitype", "toplevel"}, {"cache", "mutable"}, {"uidata", nav}});
}

}  // namespace fakeservice
