/*
 * Checks, without a server, how a request target splits into a path and query parameters, and how
 * header lookup and replacement treat names that differ only in case. Each test builds its message
 * in memory and reads it back through the accessors.
 */
#include "server/http/http_message.h"

#include <gtest/gtest.h>

namespace {

TEST(HttpMessageTest, ATargetSplitsIntoItsDecodedPathAndQuery) {
  struct Case {
    const char* target;
    bool ok;
    std::string path, name;  // name: the "name" parameter
  } cases[] = {
      {"/api/runs?name=Z%C3%B6e", true, "/api/runs", "Zöe"},
      {"/a+b?name=a+b", true, "/a+b", "a b"},  // '+' is a space in the query only
      {"/a%2Fb?name=%26&x", true, "/a/b", "&"},
      {"/?name=&name=second", true, "/", ""},  // the first of two
      {"/x?name=%zz", false, "", ""},
      {"/x%4", false, "", ""},
      {"/x%", false, "", ""},
      {"http://example.com/x", false, "", ""},
      {"*", false, "", ""},
  };
  for (const Case& c : cases) {
    // Made afresh for each case, so a parameter left by an earlier target cannot satisfy the
    // checks.
    HttpRequest request;
    ASSERT_EQ(ParseTarget(c.target, request), c.ok) << c.target;
    if (!c.ok) continue;
    EXPECT_EQ(request.path, c.path) << c.target;
    EXPECT_EQ(request.get_param_value("name"), c.name) << c.target;
    EXPECT_TRUE(request.has_param("name")) << c.target;
    // The target keeps its escapes as sent, even where path is decoded: "/a%2Fb" stays beside
    // "/a/b".
    EXPECT_EQ(request.target, c.target);
  }
}

TEST(HttpMessageTest, HeadersAreFoundWhateverTheirCase) {
  HttpRequest request;
  request.headers = {{"x-forwarded-for", "1.1.1.1"}, {"X-Forwarded-For", "2.2.2.2"}};
  EXPECT_EQ(request.get_header_value_count("X-FORWARDED-FOR"), 2u);
  EXPECT_EQ(request.get_header_value("X-Forwarded-For", 1), "2.2.2.2");
  // Index 2 is one past the two matches and gives empty text.
  EXPECT_EQ(request.get_header_value("X-Forwarded-For", 2), "");
  HttpResponse response;
  response.set_header("Content-Type", "a");
  response.set_content("body", "text/plain");
  EXPECT_EQ(response.headers.size(), 1u) << "set_header replaces";
  EXPECT_EQ(response.get_header_value("content-type"), "text/plain");
}

}  // namespace
