#pragma once
// Where an archive index lies: an SQLite file (a path), or a PostgreSQL database named by a
// URL, postgresql://USER[:PASSWORD]@HOST[:PORT]/DATABASE[?KEY=VALUE&...], read as libpq reads it.

#include <optional>

#include <QString>

struct IndexLocation {
  bool postgres = false;
  QString file;  // SQLite: the file
  // PostgreSQL: an empty host is libpq's default (its unix socket); a host starting with '/'
  // is the folder of a server's unix socket.
  QString host, user, password, database;
  int port = -1;    // -1: libpq's default
  QString options;  // the other URL parameters, as QPSQL takes them ("key=value;key=value")
  QString shown;    // what messages name: the path, or the URL without its password

  // A path or a URL (postgresql:// or postgres://); nothing, with *error, for a URL that
  // cannot be read.
  static std::optional<IndexLocation> Of(const QString& given, QString* error);
  static bool IsUrl(const QString& given);
  // The location as it may be shown: a URL's password (before the '@' or as password=) as ***.
  static QString Masked(const QString& given);
  // The location without a URL's password, for keeping.
  static QString WithoutPassword(const QString& given);
};
