#!/usr/bin/env bash
# Checks which source folder includes which, and what the code reaches by name.
#   scripts/check-layers.sh [SRC_DIR [CONVENTIONS_MD]]
# Defaults: the tree's src/ and docs/CONVENTIONS.md. The folders and what each
# may include come from the table under "Which folder may include which" in
# the conventions page: a row names its folder, then the folders it may
# include; "X and everything it may include" adds X's row; "everything" allows
# every folder. A folder always includes itself. Only src/platform/sdl may
# include SDL headers. A source folder the table does not name is an error too,
# so a new folder gets its row before its first file. Calls by type name
# (rf::callOperation(obj, "Type", ...), TypeRegistry::instance().find("Type"))
# obey the table as an include of the type's folder would (a type's folder is
# where its RF_COMPONENT stands), and every object name passed to findObject
# must have a row in the page's object table.
# Prints one line per fault (file:line: what) and exits 1 if there is any.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
src="${1:-$root/src}"
doc="${2:-$root/docs/CONVENTIONS.md}"
[ -d "$src" ] || { echo "check-layers: no source folder $src" >&2; exit 2; }
[ -f "$doc" ] || { echo "check-layers: no conventions page $doc" >&2; exit 2; }
src="$(cd "$src" && pwd)"

# Faults the tree has today, as "file|rule" (rule: SDL or the included folder).
# They are reported as known and do not fail the check; an entry that no
# longer matches a fault fails it, so the list only shrinks.
known=()

declare -A allowed=()  # folder -> " a b c " (folders it may include)
declare -A objects=()  # object name -> 1, from the object table
declare -a folders=()
in_table=0
while IFS= read -r line; do
  case "$line" in
    "## Which folder may include which"*) in_table=1; continue ;;
    "## "*) in_table=0; continue ;;
  esac
  [ "$in_table" = 1 ] || continue
  if [[ "$line" == '| "'* ]]; then
    IFS='|' read -r _ cell1 _ <<<"$line"
    while IFS= read -r name; do objects[$name]=1; done < <(grep -o '"[^"]*"' <<<"$cell1" | tr -d '"')
    continue
  fi
  [[ "$line" == "| \`src/"* ]] || continue
  IFS='|' read -r _ cell1 cell2 _ <<<"$line"
  folder="$(grep -o '`src/[^`]*`' <<<"$cell1" | head -1 | tr -d '`')"
  folder="${folder#src/}"
  [ -n "$folder" ] || continue
  may=" "
  if [[ "$cell2" =~ ^[[:space:]]*everything ]]; then
    may=" * "
  else
    for f in $(grep -o '`src/[^`]*`' <<<"$cell2" | tr -d '`'); do
      f="${f#src/}"
      may+="$f "
    done
    if [[ "$cell2" == *"and everything it may include"* ]]; then
      base="$(grep -o '`src/[^`]*`' <<<"$cell2" | head -1 | tr -d '`')"
      base="${base#src/}"
      if [ -z "${allowed[$base]+x}" ]; then
        echo "check-layers: $doc: the row of src/$folder builds on src/$base, which has no row above it" >&2
        exit 2
      fi
      may+="${allowed[$base]# } "
    fi
  fi
  allowed[$folder]="$may"
  folders+=("$folder")
done <"$doc"
[ ${#folders[@]} -gt 0 ] || { echo "check-layers: $doc has no folder table" >&2; exit 2; }

# The table's folder an include path (or a file's folder) falls in: the longest
# folder that is a prefix of it.
folder_of() {
  local dir="$1" best="" f
  for f in "${folders[@]}"; do
    if [[ "$dir" == "$f" || "$dir" == "$f/"* ]] && [ ${#f} -gt ${#best} ]; then best="$f"; fi
  done
  printf '%s' "$best"
}

# The folder of every component type: where its RF_COMPONENT stands.
declare -A type_folder=()
while IFS=: read -r file _ text; do
  [[ "$text" =~ RF_COMPONENT\(([^\)]+)\) ]] || continue
  rel="${file#"$src"/}"
  type_folder[${BASH_REMATCH[1]}]="$(folder_of "$(dirname "$rel")")"
done < <(grep -rn --include='*.cpp' '^RF_COMPONENT(' "$src" || true)

faults=()
used_known=()
report() {  # file line rule message
  local k
  for k in "${known[@]+"${known[@]}"}"; do
    if [ "$k" = "$1|$3" ]; then
      used_known+=("$k")
      return
    fi
  done
  if [ "$2" = 0 ]; then faults+=("$1: $4"); else faults+=("$1:$2: $4"); fi
}

count=0
while IFS= read -r -d '' file; do
  count=$((count + 1))
  rel="${file#"$src"/}"
  shown="src/$rel"
  dir="$(dirname "$rel")"
  own="$(folder_of "$dir")"
  if [ -z "$own" ] || [ "$own" != "$dir" ]; then
    report "$shown" 0 "$dir" "src/$dir has no row in the folder table of $(basename "$doc")"
    continue
  fi
  may="${allowed[$own]}"
  while IFS=: read -r num text; do
    [[ "$text" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([\"\<])([^\"\>]+)[\"\>] ]] || continue
    path="${BASH_REMATCH[2]}"
    if [[ "$path" =~ ^SDL[^/]*\.h$ || "$path" == SDL2/* ]]; then
      [ "$own" = "platform/sdl" ] ||
        report "$shown" "$num" SDL "src/$own may not include SDL ($path): only src/platform/sdl does"
      continue
    fi
    [[ "$path" == */* ]] || continue
    target="$(folder_of "$(dirname "$path")")"
    if [ -z "$target" ]; then
      top="${path%%/*}"
      # A folder of the tree the table does not name; other paths are libraries.
      [ -d "$src/$top" ] && report "$shown" "$num" "$top" "src/$top ($path) has no row in the folder table"
      continue
    fi
    [ "$target" = "$own" ] && continue
    [[ "$may" == *" * "* || "$may" == *" $target "* ]] && continue
    report "$shown" "$num" "$target" "src/$own may not include src/$target ($path)"
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file" || true)
  [ "$own" = platform ] && continue  # the engine names only its own types and the data's
  while IFS=: read -r num text; do
    if [[ "$text" =~ findObject\(\"([^\"]*)\"\) ]]; then
      name="${BASH_REMATCH[1]}"
      [ -n "${objects[$name]+x}" ] ||
        report "$shown" "$num" "object $name" "the object \"$name\" is looked up by name but has no row in the object table of $(basename "$doc")"
    fi
    if [[ "$text" =~ (callOperation\([^,]*,[[:space:]]*|TypeRegistry::instance\(\)\.find\()\"([^\"]*)\" ]]; then
      type="${BASH_REMATCH[2]}"
      target="${type_folder[$type]:-platform}"
      [ "$target" = "$own" ] && continue
      [[ "$may" == *" * "* || "$may" == *" $target "* ]] && continue
      report "$shown" "$num" "$target" "src/$own may not call src/$target by name (type $type)"
    fi
  done < <(grep -nE 'findObject\("|callOperation\(|TypeRegistry::instance\(\)\.find\("' "$file" || true)
done < <(find "$src" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.inl' \) -print0 | sort -z)

for k in "${known[@]+"${known[@]}"}"; do
  seen=0
  for u in "${used_known[@]+"${used_known[@]}"}"; do [ "$u" = "$k" ] && seen=1; done
  if [ "$seen" = 0 ]; then
    faults+=("${k%%|*}: no longer breaks the ${k#*|} rule: take it off the known list in scripts/check-layers.sh")
  else
    echo "known: ${k%%|*} breaks the ${k#*|} rule"
  fi
done

if [ ${#faults[@]} -gt 0 ]; then
  printf '%s\n' "${faults[@]}"
  echo "layers: ${#faults[@]} fault(s) in $count files"
  exit 1
fi
echo "layers: $count files keep to the folder table"
